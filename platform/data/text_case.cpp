// Case mapping one character to one character (text_case.h).
#include "platform/data/text_case.h"

#include <QList>

namespace arven::data {

namespace {

// Maps code points rather than UTF-16 units, so each input character, including one stored as a
// surrogate pair, gives exactly one output character.
QString mapEachCharacter(const QString& s, char32_t (*map)(char32_t))
{
    QString out;
    out.reserve(s.size());
    for (const char32_t c : s.toUcs4()) {
        const char32_t m = map(c);
        // A mapped code point above U+FFFF needs two UTF-16 units, and a narrower one fits in one.
        if (QChar::requiresSurrogates(m)) {
            out += QChar(QChar::highSurrogate(m));
            out += QChar(QChar::lowSurrogate(m));
        } else {
            out += QChar(static_cast<char16_t>(m));
        }
    }
    return out;
}

}  // namespace

QString upperEachCharacter(const QString& s)
{
    return mapEachCharacter(s, [](char32_t c) { return QChar::toUpper(c); });
}

QString lowerEachCharacter(const QString& s)
{
    return mapEachCharacter(s, [](char32_t c) { return QChar::toLower(c); });
}

}  // namespace arven::data
