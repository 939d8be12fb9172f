// The search statement's marker lines and the rewriting between them.
#include "search/search_statement.h"

#include "platform/data/errors.h"
#include "platform/data/text_case.h"
#include "search/search_predicate.h"

#include <vector>

namespace arven {

// Strips every trailing CR and LF, not just one: "SELECT 1\r\n\r\n" becomes "SELECT 1", and a text
// with no closing break comes back unchanged.
QString withoutClosingLineBreak(QString text)
{
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}

QStringList statementLines(const QString& text)
{
    // Splitting on LF alone leaves a CR at the end of each line of a CR LF text; lastMarkerLine
    // compares trimmed lines, so that CR does not hide a marker.
    QStringList lines = text.split(QLatin1Char('\n'));
    // Only one empty last element is dropped: "a\nb\n" gives ["a","b"], "a\n\n" keeps ["a",""],
    // and an empty text gives no lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

namespace {

// For each line, whether it begins in the statement's own text rather than
// inside a literal, a quoted name or a block comment an earlier line opened.
std::vector<bool> linesBeginningInText(const QStringList& lines)
{
    enum class In { Text, Literal, Name, Comment };
    In in = In::Text;
    std::vector<bool> out;
    out.reserve(lines.size());
    for (const QString& line : lines) {
        // The flag is the state at the start of the line, taken before its characters are read:
        // after a line ending in an open literal such as X = 'abc, the next line is marked false
        // even if it reads exactly as a marker.
        out.push_back(in == In::Text);
        for (qsizetype i = 0; i < line.size(); ++i) {
            const QChar c = line[i];
            const QChar next = i + 1 < line.size() ? line[i + 1] : QChar();
            switch (in) {
            case In::Text:
                if (c == QLatin1Char('\''))
                    in = In::Literal;
                else if (c == QLatin1Char('"'))
                    in = In::Name;
                else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
                    in = In::Comment;
                    ++i;
                }
                else if (c == QLatin1Char('-') && next == QLatin1Char('-'))
                    i = line.size();  // a line comment ends with its line
                break;
            case In::Literal:  // a doubled quote closes and opens again
                if (c == QLatin1Char('\''))
                    in = In::Text;
                break;
            case In::Name:
                if (c == QLatin1Char('"'))
                    in = In::Text;
                break;
            case In::Comment:
                // Block comments do not nest, and a marker line opens and closes its comment on
                // the same line, so the state after it is Text again.
                if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                    in = In::Text;
                    ++i;
                }
                break;
            }
        }
    }
    return out;
}

}  // namespace

int lastMarkerLine(const QStringList& lines, const QString& marker)
{
    const std::vector<bool> inText = linesBeginningInText(lines);
    // Searching from the end picks the last qualifying line, so the markers after the caller's
    // statement win over an equal line earlier in the caller's text.
    for (int i = static_cast<int>(lines.size()) - 1; i >= 0; --i)
        if (inText[static_cast<size_t>(i)] && lines[i].trimmed() == marker)
            return i;
    return -1;
}

QString searchConditionLine(const QString& column, const QString& operador, const QString& typed,
                            LetterCase letterCase)
{
    const QString quoted = quotedIdentifier(column);
    QString expr = quoted;
    QString value = typed;
    // Both sides get the same case: for Upper, column NOME and typed "ana" give WHERE
    // Upper("NOME") followed by the statement predicate for "ANA".
    if (letterCase == LetterCase::Upper) {
        expr = QStringLiteral("Upper(") + quoted + QLatin1Char(')');
        value = data::upperEachCharacter(value);
    } else if (letterCase == LetterCase::Lower) {
        expr = QStringLiteral("Lower(") + quoted + QLatin1Char(')');
        value = data::lowerEachCharacter(value);
    }
    return QStringLiteral("WHERE ") + expr + QLatin1Char(' ') + statementPredicate(operador, value);
}

void replaceSearchCondition(QStringList& lines, const QString& condition)
{
    const int where = lastMarkerLine(lines, kWhereMarker);
    const int orderBy = lastMarkerLine(lines, kOrderMarker);
    // orderBy < where also covers a missing ORDER BY marker (-1) and an ORDER BY marker placed
    // before the WHERE marker.
    if (where < 0 || orderBy < where)
        throw Exception(QStringLiteral("Marcadores da pesquisa ausentes"));
    // The range stops before the ORDER BY marker: with the WHERE marker at 5, a condition at 6 and
    // ORDER BY at 7, ORDER BY moves to 5, then the WHERE marker returns to 5 and the new condition
    // goes to 6.
    lines.erase(lines.begin() + where, lines.begin() + orderBy);
    lines.insert(where, kWhereMarker);
    if (!condition.isEmpty())
        lines.insert(where + 1, condition);
}

void replaceOrdering(QStringList& lines, const QString& ordering)
{
    const int at = lastMarkerLine(lines, kOrderMarker);
    // Without the marker nothing is erased and it is appended at the end; with it, every later
    // line goes, so the ordering must stay the statement's last part.
    if (at >= 0)
        lines.erase(lines.begin() + at, lines.end());
    lines << kOrderMarker;
    if (!ordering.isEmpty())
        lines << ordering;
}

}  // namespace arven
