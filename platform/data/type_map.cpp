/*
 * Turns a declared column type into a field type with its size, precision and scale.
 * mapDeclaredType splits the declaration with one regular expression into a base name and an
 * optional length, or precision and scale. It then matches the upper-cased base name against fixed
 * name lists, and sends every numeric family through numberType.
 */
#include "platform/data/type_map.h"

#include <QRegularExpression>

namespace arven::data {

namespace {

// A positive scale or a missing precision gives Float; otherwise the precision picks the integer
// width, e.g. (6,0) gives Integer and (10,0) gives Largeint.
ColumnType numberType(int precision, int scale, bool hasPrecision)
{
    ColumnType c;
    c.precision = precision;
    c.scale = scale;
    if (!hasPrecision || scale >= 1) {
        c.type = FieldType::Float;
    } else if (precision <= 2) {
        c.type = FieldType::Shortint;
    } else if (precision <= 4) {
        c.type = FieldType::Smallint;
    } else if (precision <= 8) {
        c.type = FieldType::Integer;
    } else {
        c.type = FieldType::Largeint;
    }
    return c;
}

}  // namespace

ColumnType mapDeclaredType(const QString& declared)
{
    // Group 1 is the base name, which may hold inner spaces (DOUBLE PRECISION, LONG RAW); group 2
    // is a length, a precision or '*'; group 3 is an optional scale, which may be negative. A BYTE
    // or CHAR suffix is accepted and dropped, and text of any other shape gives Unknown.
    static const QRegularExpression shape(
        QStringLiteral(R"(^\s*([A-Za-z_][A-Za-z0-9_ ]*?)\s*(?:\(\s*(\*|\d+)\s*(?:(?:,\s*(-?\d+))|\s+(?:BYTE|CHAR))?\s*\))?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = shape.match(declared);
    if (!m.hasMatch()) return {};
    // simplified() collapses runs of inner spaces so that multi-word names match the lists below.
    const QString base = m.captured(1).toUpper().simplified();
    // A '*' precision counts as none, so NUMBER(*,0) maps to Float.
    const bool hasPrecision = m.hasCaptured(2) && m.captured(2) != QLatin1String("*");
    const int precision = hasPrecision ? m.captured(2).toInt() : 0;
    const int scale = m.hasCaptured(3) ? m.captured(3).toInt() : 0;

    if (base == QLatin1String("NUMBER") || base == QLatin1String("NUMERIC")
        || base == QLatin1String("DECIMAL")) {
        return numberType(precision, scale, hasPrecision);
    }
    if (base == QLatin1String("INTEGER") || base == QLatin1String("INT")
        || base == QLatin1String("SMALLINT")) {
        // These names take precision 38, so they always map to Largeint.
        return numberType(38, 0, true);
    }
    if (base == QLatin1String("FLOAT") || base == QLatin1String("BINARY_DOUBLE")
        || base == QLatin1String("BINARY_FLOAT") || base == QLatin1String("REAL")
        || base == QLatin1String("DOUBLE PRECISION")) {
        ColumnType c;
        c.type = FieldType::Float;
        return c;
    }
    if (base == QLatin1String("VARCHAR2") || base == QLatin1String("VARCHAR")
        || base == QLatin1String("NVARCHAR2") || base == QLatin1String("CHAR")
        || base == QLatin1String("NCHAR") || base == QLatin1String("TEXT")) {
        ColumnType c;
        c.type = FieldType::String;
        c.size = hasPrecision ? precision : 0;
        return c;
    }
    if (base == QLatin1String("DATE") || base == QLatin1String("TIMESTAMP")) {
        ColumnType c;
        c.type = FieldType::DateTime;
        return c;
    }
    if (base == QLatin1String("CLOB") || base == QLatin1String("NCLOB")
        || base == QLatin1String("LONG")) {
        ColumnType c;
        c.type = FieldType::Memo;
        return c;
    }
    if (base == QLatin1String("BLOB") || base == QLatin1String("RAW")
        || base == QLatin1String("LONG RAW")) {
        ColumnType c;
        c.type = FieldType::Blob;
        c.size = hasPrecision ? precision : 0;
        return c;
    }
    return {};
}

}  // namespace arven::data
