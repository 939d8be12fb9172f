#pragma once
// Upper and lower case as the database servers map them: each character to
// one character ("ß" stays "ß", where a full mapping writes "SS"). Searches
// fold what the operator typed this way, and the embedded engine's UPPER and
// LOWER do too, so that a typed text and the column it is compared with are
// folded alike on every engine.
#include <QString>

namespace arven::data {

QString upperEachCharacter(const QString& s);
QString lowerEachCharacter(const QString& s);

}  // namespace arven::data
