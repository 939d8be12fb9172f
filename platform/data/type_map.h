#pragma once
// The connection's data-type map: how a column's declared (Oracle) type
// becomes a field type. NUMBER(p,s) with s >= 1 is a double; NUMBER(1..2) an
// 8-bit, NUMBER(3..4) a 16-bit, NUMBER(5..8) a 32-bit integer; wider integer
// precisions are 64-bit; NUMBER without precision is a double (the server's
// decimal default); DATE is a date-time stamp.
#include "platform/data/field_type.h"

#include <QString>

namespace arven::data {

struct ColumnType {
    FieldType type = FieldType::Unknown;
    int size = 0;       // characters for texts, 0 otherwise
    int precision = 0;  // declared precision of numbers, 0 when none
    int scale = 0;
};

// Parses a declared type such as "NUMBER(10,2)", "VARCHAR2(60 BYTE)", "DATE".
// An empty or unknown declaration gives FieldType::Unknown.
ColumnType mapDeclaredType(const QString& declared);

}  // namespace arven::data
