#pragma once
// The statement text of a server-side search: the caller's statement wrapped
// in an outer SELECT, followed by two marker lines (SQL comments, harmless
// to the server) after which the search condition and the ordering are
// written. Each search or sort replaces only its own part, so the condition
// survives a change of order and the order survives a new search. The typed
// value only ever enters as a quoted literal without line breaks
// (search_predicate.h), and a marker counts only as a line of the
// statement's own text, never inside a literal, a quoted name or a comment:
// no text, typed or in the caller's statement, can pass for a marker.
#include <QString>
#include <QStringList>

namespace arven {

inline const QString kWhereMarker = QStringLiteral("/* Clausula WHERE */");
inline const QString kOrderMarker = QStringLiteral("/* Clausula ORDER BY */");

// How the search treats letter case: the column and the value both in upper
// case, both in lower case, or as they are.
enum class LetterCase { Upper, Lower, AsTyped };

// The statement's own lines, without the line break that ends its text.
QString withoutClosingLineBreak(QString text);

// A statement text as its lines, without the empty line after the last break.
QStringList statementLines(const QString& text);

// The position of the last line that is `marker` and begins in the
// statement's own text (not inside a literal, quoted name or comment opened
// on an earlier line), or -1.
int lastMarkerLine(const QStringList& lines, const QString& marker);

// "WHERE " + the column expression + a blank + the statement predicate of
// `operador` for `typed`: Upper("col") with the value in upper case, Lower("col") with
// it in lower case, or "col" with the value as typed.
QString searchConditionLine(const QString& column, const QString& operador, const QString& typed,
                            LetterCase letterCase);

// Removes the lines from the WHERE marker up to the ORDER BY marker and
// puts the marker back, followed by `condition` when not empty. Throws when
// the markers are missing.
void replaceSearchCondition(QStringList& lines, const QString& condition);

// Removes everything from the ORDER BY marker to the end and puts the
// marker back, followed by `ordering` when not empty.
void replaceOrdering(QStringList& lines, const QString& ordering);

}  // namespace arven
