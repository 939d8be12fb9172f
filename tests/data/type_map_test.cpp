/*
 * Checks how declared column types map to a field type and size through mapDeclaredType. Each
 * TypeCase row holds a declared text, the expected type and the expected size, and the one
 * parameterised test runs once per row.
 */
#include "platform/data/type_map.h"

#include <gtest/gtest.h>

using namespace arven::data;

namespace {

struct TypeCase {
    const char* declared;
    FieldType type;
    int size;
};

class DeclaredTypes : public ::testing::TestWithParam<TypeCase> {};

TEST_P(DeclaredTypes, MapToFieldTypes)
{
    const TypeCase& c = GetParam();
    const ColumnType t = mapDeclaredType(QString::fromLatin1(c.declared));
    // Comparing through fieldTypeName shows a mismatch as two readable names, and the streamed
    // declared text tells which row failed.
    EXPECT_EQ(fieldTypeName(t.type), fieldTypeName(c.type)) << c.declared;
    EXPECT_EQ(t.size, c.size) << c.declared;
}

// NUMBER with a scale above 0, or with no precision, gives Float. Precision alone pins the integer
// bounds: 2 is Shortint and 3 Smallint, 4 Smallint and 5 Integer, 8 Integer and 9 Largeint. String
// sizes come from the parentheses, with BYTE ignored. Empty text or an unclosed parenthesis gives
// Unknown.
INSTANTIATE_TEST_SUITE_P(
    TypeMap, DeclaredTypes,
    ::testing::Values(
        TypeCase{"NUMBER(10,2)", FieldType::Float, 0},
        TypeCase{"NUMBER(38,1)", FieldType::Float, 0},
        TypeCase{"number(1)", FieldType::Shortint, 0},
        TypeCase{"NUMBER(2,0)", FieldType::Shortint, 0},
        TypeCase{"NUMBER(3)", FieldType::Smallint, 0},
        TypeCase{"NUMBER(4)", FieldType::Smallint, 0},
        TypeCase{"NUMBER(5)", FieldType::Integer, 0},
        TypeCase{"NUMBER(8)", FieldType::Integer, 0},
        TypeCase{"NUMBER(9)", FieldType::Largeint, 0},
        TypeCase{"NUMBER(18)", FieldType::Largeint, 0},
        TypeCase{"NUMBER", FieldType::Float, 0},
        TypeCase{"INTEGER", FieldType::Largeint, 0},
        TypeCase{"VARCHAR2(60)", FieldType::String, 60},
        TypeCase{"VARCHAR2(60 BYTE)", FieldType::String, 60},
        TypeCase{"CHAR(1)", FieldType::String, 1},
        TypeCase{"DATE", FieldType::DateTime, 0},
        TypeCase{"CLOB", FieldType::Memo, 0},
        TypeCase{"BLOB", FieldType::Blob, 0},
        TypeCase{"", FieldType::Unknown, 0},
        TypeCase{"NUMBER(10,2", FieldType::Unknown, 0}));

}  // namespace
