#pragma once
// The data types of fields and parameters, as the connection's type map
// yields them and as parameters are bound.
#include <QString>

namespace arven::data {

enum class FieldType {
    Unknown,   // a parameter whose type was never set
    String,    // 8-bit or 16-bit text
    Shortint,  // signed 8-bit integer
    Byte,      // unsigned 8-bit integer
    Smallint,  // 16-bit integer
    Word,      // unsigned 16-bit integer
    Integer,   // 32-bit integer
    LongWord,  // unsigned 32-bit integer
    Largeint,  // 64-bit integer
    Single,    // single-precision float
    Float,     // double-precision float
    Currency,
    BCD,
    Date,
    Time,
    DateTime,  // date-time stamp
    Boolean,
    Memo,
    Blob,
};

QString fieldTypeName(FieldType t);
bool isIntegerType(FieldType t);
bool isFloatType(FieldType t);  // Single, Float, Currency, BCD
bool isNumericType(FieldType t);
bool isDateType(FieldType t);   // Date, Time, DateTime
bool isTextType(FieldType t);   // String, Memo

}  // namespace arven::data
