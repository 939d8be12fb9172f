/*
 * Names field types and sorts them into groups (integer, float, numeric, date, text) that callers
 * use to decide how values are converted and compared. Boolean, Blob and Unknown belong to no
 * group, so every predicate below returns false for them.
 */
#include "platform/data/field_type.h"

namespace arven::data {

QString fieldTypeName(FieldType t)
{
    switch (t) {
    case FieldType::Unknown: return QStringLiteral("Unknown");
    case FieldType::String: return QStringLiteral("String");
    case FieldType::Shortint: return QStringLiteral("Shortint");
    case FieldType::Byte: return QStringLiteral("Byte");
    case FieldType::Smallint: return QStringLiteral("Smallint");
    case FieldType::Word: return QStringLiteral("Word");
    case FieldType::Integer: return QStringLiteral("Integer");
    case FieldType::LongWord: return QStringLiteral("LongWord");
    case FieldType::Largeint: return QStringLiteral("Largeint");
    case FieldType::Single: return QStringLiteral("Single");
    case FieldType::Float: return QStringLiteral("Float");
    case FieldType::Currency: return QStringLiteral("Currency");
    case FieldType::BCD: return QStringLiteral("BCD");
    case FieldType::Date: return QStringLiteral("Date");
    case FieldType::Time: return QStringLiteral("Time");
    case FieldType::DateTime: return QStringLiteral("DateTime");
    case FieldType::Boolean: return QStringLiteral("Boolean");
    case FieldType::Memo: return QStringLiteral("Memo");
    case FieldType::Blob: return QStringLiteral("Blob");
    }
    // The switch returns for every enumerator, so this is reached only for a value outside the
    // enum, such as one cast from an integer; it falls back to the Unknown name.
    return QStringLiteral("Unknown");
}

bool isIntegerType(FieldType t)
{
    switch (t) {
    // Signed and unsigned widths all count, from 8 up to 64 bits.
    case FieldType::Shortint: case FieldType::Byte: case FieldType::Smallint:
    case FieldType::Word: case FieldType::Integer: case FieldType::LongWord:
    case FieldType::Largeint:
        return true;
    default:
        return false;
    }
}

bool isFloatType(FieldType t)
{
    // Currency and BCD count as floating here, so isNumericType and the filter's literal typing
    // treat them like Float.
    return t == FieldType::Single || t == FieldType::Float || t == FieldType::Currency
        || t == FieldType::BCD;
}

bool isNumericType(FieldType t) { return isIntegerType(t) || isFloatType(t); }

bool isDateType(FieldType t)
{
    return t == FieldType::Date || t == FieldType::Time || t == FieldType::DateTime;
}

// Memo counts as text along with String; Blob does not.
bool isTextType(FieldType t) { return t == FieldType::String || t == FieldType::Memo; }

}  // namespace arven::data
