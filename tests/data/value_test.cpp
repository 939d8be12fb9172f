/*
 * Tests how values are shown as text and converted from it, the day-serial date numbers,
 * parameter-marker parsing and the Params collection. Bad text throws EConvertError, parameters
 * are found by name in any case, and a declared parameter type converts what is assigned to it.
 */
#include "platform/data/errors.h"
#include "platform/data/params.h"
#include "platform/data/value.h"

#include <gtest/gtest.h>

using namespace arven;
using namespace arven::data;

TEST(ValueText, NumbersAndDatesAsTheFieldsShowThem)
{
    EXPECT_EQ(valueToString(QVariant(2.5)), "2.5");
    EXPECT_EQ(valueToString(QVariant(12.0)), "12");
    EXPECT_EQ(valueToString(QVariant(0.1 + 0.2)), "0.3");  // 15 significant digits
    // Large and small magnitudes switch to an upper-case exponent with no padding.
    EXPECT_EQ(valueToString(QVariant(1e20)), "1E20");
    EXPECT_EQ(valueToString(QVariant(-1.5e-7)), "-1.5E-7");
    EXPECT_EQ(valueToString(QVariant::fromValue<qint64>(42)), "42");
    // A midnight time is left out, so only dd/MM/yyyy shows.
    EXPECT_EQ(valueToString(QVariant(QDateTime(QDate(2024, 12, 13), QTime(0, 0)))), "13/12/2024");
    EXPECT_EQ(valueToString(QVariant(QDateTime(QDate(2024, 12, 13), QTime(8, 5, 9)))), "13/12/2024 08:05:09");
    EXPECT_EQ(valueToString(QVariant()), "");
}

TEST(ValueConversion, TextToNumbersAndDatesOrAConversionError)
{
    EXPECT_EQ(valueToInteger(QVariant(QStringLiteral(" 17 "))), 17);
    // A comma is taken as the decimal separator.
    EXPECT_DOUBLE_EQ(valueToFloat(QVariant(QStringLiteral("2,5"))), 2.5);
    EXPECT_EQ(valueToDateTime(QVariant(QStringLiteral("05/01/2025"))), QDateTime(QDate(2025, 1, 5), QTime(0, 0)));
    EXPECT_THROW(valueToInteger(QVariant(QStringLiteral("12a"))), EConvertError);
    EXPECT_THROW(valueToFloat(QVariant(QStringLiteral("x"))), EConvertError);
    EXPECT_THROW(valueToDateTime(QVariant(QStringLiteral("31/02/2025"))), EConvertError);
    // A null converts to 0, but convertValue keeps a null as null.
    EXPECT_EQ(valueToInteger(QVariant()), 0);
    EXPECT_TRUE(isNull(convertValue(QVariant(), FieldType::Float)));
}

TEST(DaySerial, MatchesTheOldPlatformsDateNumbers)
{
    EXPECT_DOUBLE_EQ(toDaySerial(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
    // 2024-12-13 is 45639 days after 1899-12-30, and 18:00 is 0.75 of a day, so the serial is
    // 45639.75.
    EXPECT_DOUBLE_EQ(toDaySerial(QDateTime(QDate(2024, 12, 13), QTime(18, 0))), 45639.75);
    EXPECT_EQ(fromDaySerial(45639.75), QDateTime(QDate(2024, 12, 13), QTime(18, 0)));
    EXPECT_EQ(fromDaySerial(45639.0 + 0.125), QDateTime(QDate(2024, 12, 13), QTime(3, 0)));
}

TEST(ParamNames, MarkersOutsideLiteralsAndCommentsInOrderOfFirstUse)
{
    // Names match in any case: :id repeats :Id and is dropped, keeping the first spelling; digits
    // are valid names.
    EXPECT_EQ(parseParamNames("SELECT * FROM T WHERE A = :Id AND B = :id AND C = :1"),
              (QStringList{"Id", "1"}));
    EXPECT_EQ(parseParamNames("SELECT ':X' , \"A:B\" FROM T -- :Y\n WHERE D = :Z /* :W */"),
              (QStringList{"Z"}));
    // := is not a marker, and a doubled quote stays inside its literal.
    EXPECT_EQ(parseParamNames("BEGIN v := :P_ID; x := 'it''s :no'; END;"), (QStringList{"P_ID"}));
    EXPECT_TRUE(parseParamNames("SELECT 1 FROM DUAL").isEmpty());
}

TEST(ParamsLookup, IgnoresCaseAndKeepsValuesAcrossRebuild)
{
    Params ps;
    ps.add("Empresa").setAsFloat(12);
    ps.add("DATA");
    EXPECT_DOUBLE_EQ(ps.paramByName("EMPRESA").asFloat(), 12.0);
    EXPECT_THROW(ps.paramByName("missing"), EDatabaseError);
    // empresa finds Empresa in any case and keeps its Float value; DATA is dropped and the new
    // LOTE starts null.
    ps.rebuild({"empresa", "LOTE"});
    ASSERT_EQ(ps.count(), 2);
    EXPECT_EQ(ps[0].dataType(), FieldType::Float);
    EXPECT_DOUBLE_EQ(ps[0].asFloat(), 12.0);
    EXPECT_TRUE(ps[1].isNull());
}

TEST(ParamTypes, DeclaredTypeConvertsAssignedValues)
{
    Param p("X", FieldType::Float);
    p.setValue(QStringLiteral("3.25"));
    // Declared Float, the text is stored as a double.
    EXPECT_EQ(p.value().typeId(), QMetaType::Double);
    Param d("D", FieldType::DateTime);
    d.setValue(QStringLiteral("13/12/2024"));
    EXPECT_EQ(d.asDateTime().date(), QDate(2024, 12, 13));
    Param bad("N", FieldType::Integer);
    EXPECT_THROW(bad.setValue(QStringLiteral("abc")), EConvertError);
}
