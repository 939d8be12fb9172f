#include "platform/sql/plsql_lexer.h"

#include "platform/data/errors.h"

namespace arven::sql::plsql {

namespace {

bool isWordStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

[[noreturn]] void fail(const QString& source, int at, const QString& what)
{
    throw EDatabaseError(QStringLiteral("PL/SQL: %1 at %2").arg(what, describePosition(source, at)));
}

}  // namespace

QString describePosition(const QString& source, int offset)
{
    int line = 1;
    int col = 1;
    const int stop = qMin(offset, static_cast<int>(source.size()));
    for (int i = 0; i < stop; ++i) {
        if (source[i] == QLatin1Char('\n')) { ++line; col = 1; }
        else ++col;
    }
    return QStringLiteral("line %1, column %2").arg(line).arg(col);
}

std::vector<Token> tokenize(const QString& s)
{
    std::vector<Token> out;
    const int n = static_cast<int>(s.size());
    int i = 0;
    auto at = [&](int k) { return k < n ? s[k] : QChar(); };
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) { ++i; continue; }
        if (c == QLatin1Char('-') && at(i + 1) == QLatin1Char('-')) {
            while (i < n && s[i] != QLatin1Char('\n')) ++i;
            continue;
        }
        if (c == QLatin1Char('/') && at(i + 1) == QLatin1Char('*')) {
            const int e = s.indexOf(QLatin1String("*/"), i + 2);
            if (e < 0) fail(s, i, QStringLiteral("unterminated comment"));
            i = e + 2;
            continue;
        }
        Token t;
        t.begin = i;
        if (isWordStart(c)) {
            int j = i + 1;
            while (j < n && isWordChar(s[j])) ++j;
            t.kind = TokenKind::Word;
            t.text = s.mid(i, j - i).toUpper();
            i = j;
        } else if (c.isDigit() || (c == QLatin1Char('.') && at(i + 1).isDigit())) {
            int j = i;
            while (j < n && s[j].isDigit()) ++j;
            // "1..10" is a range, not the number "1."
            if (j < n && s[j] == QLatin1Char('.') && at(j + 1) != QLatin1Char('.')) {
                ++j;
                while (j < n && s[j].isDigit()) ++j;
            }
            if (j < n && (s[j] == QLatin1Char('E') || s[j] == QLatin1Char('e'))) {
                int k = j + 1;
                if (k < n && (s[k] == QLatin1Char('+') || s[k] == QLatin1Char('-'))) ++k;
                if (k < n && s[k].isDigit()) {
                    while (k < n && s[k].isDigit()) ++k;
                    j = k;
                }
            }
            t.kind = TokenKind::Number;
            t.text = s.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('\'')) {
            QString v;
            int j = i + 1;
            for (;;) {
                if (j >= n) fail(s, i, QStringLiteral("unterminated text literal"));
                if (s[j] == QLatin1Char('\'')) {
                    if (at(j + 1) == QLatin1Char('\'')) { v += QLatin1Char('\''); j += 2; continue; }
                    break;
                }
                v += s[j++];
            }
            t.kind = TokenKind::String;
            t.text = v;
            i = j + 1;
        } else if (c == QLatin1Char('"')) {
            const int e = s.indexOf(QLatin1Char('"'), i + 1);
            if (e < 0) fail(s, i, QStringLiteral("unterminated quoted name"));
            t.kind = TokenKind::QuotedIdent;
            t.text = s.mid(i + 1, e - i - 1);
            i = e + 1;
        } else if (c == QLatin1Char(':') && (isWordChar(at(i + 1)))) {
            int j = i + 1;
            while (j < n && isWordChar(s[j])) ++j;
            t.kind = TokenKind::Bind;
            t.text = s.mid(i + 1, j - i - 1);
            i = j;
        } else {
            static const char* const two[] = {":=", "=>", "..", "<=", ">=", "<>", "!=", "^=", "||", "**", "<<", ">>"};
            t.kind = TokenKind::Symbol;
            t.text = QString(c);
            for (const char* p : two) {
                if (c == QLatin1Char(p[0]) && at(i + 1) == QLatin1Char(p[1])) {
                    t.text = QLatin1String(p);
                    break;
                }
            }
            i += static_cast<int>(t.text.size());
        }
        t.end = i;
        out.push_back(std::move(t));
    }
    Token end;
    end.kind = TokenKind::End;
    end.begin = end.end = n;
    out.push_back(end);
    return out;
}

}  // namespace arven::sql::plsql
