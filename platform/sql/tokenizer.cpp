// The Oracle lexer (tokenizer.h), shared by the SQL translator and the
// PL/SQL block parser.
#include "platform/sql/tokenizer.h"

#include "platform/data/errors.h"

namespace arven::sql {

namespace {

// Letters are Unicode letters; $ and # may follow the first character but never start a word.
bool isIdentStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}
// Only ASCII digits start or continue a number, though isIdentChar accepts any Unicode digit
// inside a word.
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Each value indexes a row of kWording, so the two must stay in the same order.
enum class Problem { UnterminatedComment, UnterminatedString, UnterminatedIdent, BadQuoteDelimiter, EmptyIdent, BadChar };

// How each problem is worded in SQL errors and in block errors, by Problem.
const char* const kWording[][2] = {
    {"comment not terminated", "unterminated comment"},
    {"quoted string not properly terminated", "unterminated text literal"},
    {"quoted identifier not properly terminated", "unterminated quoted name"},
    {"invalid q-quote delimiter", "invalid q-quote delimiter"},
    {"zero-length identifier", "zero-length quoted name"},
    {"invalid character", "invalid character"},
};

[[noreturn]] void fail(Dialect dialect, const QString& source, Problem problem, int pos)
{
    QString what = QString::fromLatin1(kWording[static_cast<int>(problem)][dialect == Dialect::Plsql ? 1 : 0]);
    // Only BadChar quotes the character; it is raised at an offset inside the text.
    if (problem == Problem::BadChar) what += QStringLiteral(" '%1'").arg(source[pos]);
    if (dialect == Dialect::Plsql)
        throw EDatabaseError(QStringLiteral("PL/SQL: %1 at %2").arg(what, describePosition(source, pos)));
    // Every SQL problem carries ORA-01756 and a 1-based offset, while block errors give line and
    // column.
    throw EDatabaseError(QStringLiteral("ORA-01756: %1 (at position %2)").arg(what).arg(pos + 1));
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

QString quoteIdent(const QString& name)
{
    QString out;
    out.reserve(name.size() + 2);
    out += QLatin1Char('"');
    for (QChar c : name) {
        // Each embedded quote is doubled: a"b becomes "a""b".
        if (c == QLatin1Char('"')) out += QLatin1Char('"');
        out += c;
    }
    out += QLatin1Char('"');
    return out;
}

QString quoteIdentList(const QStringList& names)
{
    QString out;
    for (int i = 0; i < names.size(); ++i) {
        if (i) out += QLatin1String(", ");
        out += quoteIdent(names[i]);
    }
    return out;
}

QString quoteString(const QString& value)
{
    QString out;
    out.reserve(value.size() + 2);
    out += QLatin1Char('\'');
    for (QChar c : value) {
        if (c == QLatin1Char('\'')) out += QLatin1Char('\'');
        out += c;
    }
    out += QLatin1Char('\'');
    return out;
}

std::vector<Token> tokenize(const QString& s, Dialect dialect)
{
    // The local fail shadows the free function, hence the qualified call.
    const auto fail = [&](Problem problem, int pos) { arven::sql::fail(dialect, s, problem, pos); };
    std::vector<Token> out;
    const int n = s.size();
    int i = 0;
    // upper is empty unless passed, as Token requires for literals, quoted names, numbers and
    // binds.
    auto push = [&](TokKind k, int start, int end, QString text, QString upper = {}) {
        Token t;
        t.kind = k;
        t.pos = start;
        t.len = end - start;
        t.text = std::move(text);
        t.upper = std::move(upper);
        out.push_back(std::move(t));
    };
    auto readQuoted = [&](int start, QChar q) -> std::pair<QString, int> {
        // s[start] is the opening quote; returns the value and the index after the close.
        QString v;
        int j = start + 1;
        while (true) {
            // Running out of text reports the opening quote's offset; the problem follows the
            // quote character, so an unclosed :"name is an unterminated quoted name.
            if (j >= n) fail(q == QLatin1Char('\'') ? Problem::UnterminatedString : Problem::UnterminatedIdent, start);
            if (s[j] == q) {
                // A doubled quote stands for one: 'it''s' gives it's, and the scan goes on.
                if (j + 1 < n && s[j + 1] == q) {
                    v += q;
                    j += 2;
                    continue;
                }
                return {v, j + 1};
            }
            v += s[j];
            ++j;
        }
    };
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) { ++i; continue; }
        // The newline itself is left for the blank-skipping branch.
        if (c == QLatin1Char('-') && i + 1 < n && s[i + 1] == QLatin1Char('-')) {
            while (i < n && s[i] != QLatin1Char('\n')) ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && s[i + 1] == QLatin1Char('*')) {
            const int e = s.indexOf(QLatin1String("*/"), i + 2);
            if (e < 0) fail(Problem::UnterminatedComment, i);
            i = e + 2;
            continue;
        }
        // q'[...]' and N'...' / NQ'...' literals
        if ((c == QLatin1Char('q') || c == QLatin1Char('Q') || c == QLatin1Char('n') || c == QLatin1Char('N'))
            && i + 1 < n) {
            // Without a q-quote or N'...' after it, the letter falls through and starts an
            // ordinary word.
            int j = i;
            bool national = false;
            if (s[j] == QLatin1Char('n') || s[j] == QLatin1Char('N')) { national = true; ++j; }
            bool qq = false;
            if (j < n && (s[j] == QLatin1Char('q') || s[j] == QLatin1Char('Q')) && j + 1 < n
                && s[j + 1] == QLatin1Char('\'')) {
                qq = true;
                ++j;
            }
            // The delimiter is the character after the quote; the four openers close with their
            // pair, any other character with itself. For q'[it's]' the value is it's and the token
            // runs past ]'.
            if (qq && j + 1 < n) {
                const QChar open = s[j + 1];
                QChar close = open;
                if (open == QLatin1Char('[')) close = QLatin1Char(']');
                else if (open == QLatin1Char('(')) close = QLatin1Char(')');
                else if (open == QLatin1Char('{')) close = QLatin1Char('}');
                else if (open == QLatin1Char('<')) close = QLatin1Char('>');
                if (open.isSpace() || open == QLatin1Char('\'')) fail(Problem::BadQuoteDelimiter, i);
                int k = j + 2;
                while (k + 1 < n && !(s[k] == close && s[k + 1] == QLatin1Char('\''))) ++k;
                if (k + 1 >= n) fail(Problem::UnterminatedString, i);
                push(TokKind::String, i, k + 2, s.mid(j + 2, k - (j + 2)));
                i = k + 2;
                continue;
            }
            // N'...' reads as an ordinary literal, and the value drops the N; NQ'...' was taken by
            // the branch above.
            if (national && !qq && j < n && s[j] == QLatin1Char('\'')) {
                auto [v, e] = readQuoted(j, QLatin1Char('\''));
                push(TokKind::String, i, e, v);
                i = e;
                continue;
            }
        }
        if (isIdentStart(c)) {
            int j = i + 1;
            while (j < n && isIdentChar(s[j])) ++j;
            QString w = s.mid(i, j - i);
            push(TokKind::Word, i, j, w, w.toUpper());
            i = j;
            continue;
        }
        // A leading point counts when a digit follows, as in .5.
        if (isDigit(c) || (c == QLatin1Char('.') && i + 1 < n && isDigit(s[i + 1]))) {
            int j = i;
            while (j < n && isDigit(s[j])) ++j;
            // A point followed by another point is left for the .. operator, so 1..10 gives 1, ..,
            // 10.
            if (j < n && s[j] == QLatin1Char('.') && !(j + 1 < n && s[j + 1] == QLatin1Char('.'))) {
                ++j;
                while (j < n && isDigit(s[j])) ++j;
            }
            // The exponent is taken only when digits follow; in 1e the e stays and is read next as
            // a word.
            if (j < n && (s[j] == QLatin1Char('e') || s[j] == QLatin1Char('E'))) {
                int k = j + 1;
                if (k < n && (s[k] == QLatin1Char('+') || s[k] == QLatin1Char('-'))) ++k;
                if (k < n && isDigit(s[k])) {
                    while (k < n && isDigit(s[k])) ++k;
                    j = k;
                }
            }
            // The text leaves out an f or d suffix; only len grows to cover it, so 1.5f has text
            // 1.5 and length 4.
            push(TokKind::Number, i, j, s.mid(i, j - i));
            // Oracle's binary-number suffixes 1.5f / 2d
            if (j < n && (s[j] == QLatin1Char('f') || s[j] == QLatin1Char('F') || s[j] == QLatin1Char('d')
                          || s[j] == QLatin1Char('D'))
                && !(j + 1 < n && isIdentChar(s[j + 1]))) {
                // A suffix counts only when no identifier character follows, so 2day gives 2 and
                // the word day.
                ++j;
                out.back().len = j - i;
            }
            i = j;
            continue;
        }
        if (c == QLatin1Char('\'')) {
            auto [v, e] = readQuoted(i, QLatin1Char('\''));
            push(TokKind::String, i, e, v);
            i = e;
            continue;
        }
        if (c == QLatin1Char('"')) {
            auto [v, e] = readQuoted(i, QLatin1Char('"'));
            // An empty quoted name is refused, while an empty text literal '' is a String token
            // with empty text.
            if (v.isEmpty()) fail(Problem::EmptyIdent, i);
            push(TokKind::QuotedIdent, i, e, v);
            i = e;
            continue;
        }
        // The character after the colon must be an identifier character or a quote, so :NAME and
        // :1 are binds while := falls to the operators; the text drops the colon.
        if (c == QLatin1Char(':') && i + 1 < n && (isIdentChar(s[i + 1]) || s[i + 1] == QLatin1Char('"'))) {
            if (s[i + 1] == QLatin1Char('"')) {
                auto [v, e] = readQuoted(i + 1, QLatin1Char('"'));
                push(TokKind::Bind, i, e, v);
                i = e;
                continue;
            }
            int j = i + 1;
            while (j < n && isIdentChar(s[j])) ++j;
            push(TokKind::Bind, i, j, s.mid(i + 1, j - i - 1));
            i = j;
            continue;
        }
        // operators
        auto two = [&](const char* op) {
            return i + 1 < n && s[i] == QLatin1Char(op[0]) && s[i + 1] == QLatin1Char(op[1]);
        };
        // The outer-join marker is one token only when written without blanks; "( + )" gives
        // three.
        if (c == QLatin1Char('(') && i + 2 < n && s[i + 1] == QLatin1Char('+') && s[i + 2] == QLatin1Char(')')) {
            push(TokKind::Op, i, i + 3, QStringLiteral("(+)"), QStringLiteral("(+)"));
            i += 3;
            continue;
        }
        // Two-character operators are tried before single ones, so <= never splits into < and =.
        static const char* const twos[] = {"||", "<>", "!=", "^=", "~=", "<=", ">=", ":=", "=>", ".."};
        static const char* const plsqlTwos[] = {"**", "<<", ">>"};
        bool matched = false;
        for (const char* op : twos) {
            if (two(op)) {
                QString o = QString::fromLatin1(op);
                // upper normalises != ^= ~= to <>, so isOp("<>") matches every spelling while text
                // keeps the one written.
                if (o == QLatin1String("!=") || o == QLatin1String("^=") || o == QLatin1String("~="))
                    o = QStringLiteral("<>");
                push(TokKind::Op, i, i + 2, s.mid(i, 2), o);
                i += 2;
                matched = true;
                break;
            }
        }
        // The block operators are tried only after the SQL list fails, and only in the Plsql
        // dialect.
        for (size_t k = 0; !matched && dialect == Dialect::Plsql && k < std::size(plsqlTwos); ++k) {
            if (two(plsqlTwos[k])) {
                push(TokKind::Op, i, i + 2, s.mid(i, 2), s.mid(i, 2));
                i += 2;
                matched = true;
            }
        }
        if (matched) continue;
        static const QString singles = QStringLiteral("(),.;+-*/=<>%@|^!?:[]{}&~");
        // In Plsql any other character becomes a one-character operator; in Sql only those listed,
        // anything else failing as BadChar.
        if (singles.contains(c) || dialect == Dialect::Plsql) {
            push(TokKind::Op, i, i + 1, QString(c), QString(c));
            ++i;
            continue;
        }
        fail(Problem::BadChar, i);
    }
    // The End token has offset n, zero length and empty text; queryShape and isTemporaryTableDdl
    // stop on it instead of checking bounds.
    Token end;
    end.kind = TokKind::End;
    end.pos = n;
    out.push_back(end);
    return out;
}

}  // namespace arven::sql
