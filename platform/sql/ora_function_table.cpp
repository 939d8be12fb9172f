// The rows of the SQL function table (ora_function_table.h). Aliases share
// a SQLite function (SUBSTRB -> ora_substr); rows that share one must give
// it the same implementation and the same readsSession.
#include "platform/sql/ora_function_table.h"

#include "platform/sql/ora_function_impls.h"

namespace arven::sql {

namespace {

using namespace orafn;
using R = OraResult;
constexpr bool kSession = true;
constexpr bool kPure = false;

const OraFunction kTable[] = {
    // Numbers (ora_number_functions.cpp; ROUND and TRUNC in ora_date_functions.cpp)
    {"ABS", "abs", 1, 1, R::Number, nullptr, kPure},
    {"SIGN", "ora_sign", 1, 1, R::Number, fnSign, kPure},
    {"CEIL", "ora_ceil", 1, 1, R::Number, fnCeil, kPure},
    {"FLOOR", "ora_floor", 1, 1, R::Number, fnFloor, kPure},
    {"MOD", "ora_mod", 2, 2, R::Number, fnMod, kPure},
    {"REMAINDER", "ora_remainder", 2, 2, R::Number, fnRemainder, kPure},
    {"POWER", "ora_power", 2, 2, R::Number, fnPower, kPure},
    {"SQRT", "ora_sqrt", 1, 1, R::Number, fnSqrt, kPure},
    {"EXP", "ora_exp", 1, 1, R::Number, fnExp, kPure},
    {"LN", "ora_ln", 1, 1, R::Number, fnLn, kPure},
    {"LOG", "ora_log", 2, 2, R::Number, fnLog, kPure},
    {"ROUND", "ora_round", 1, 2, R::FirstArg, fnRound, kPure},
    {"TRUNC", "ora_trunc", 1, 2, R::FirstArg, fnTrunc, kPure},
    {"GREATEST", "ora_greatest", 1, -1, R::FirstArg, fnGreatest, kPure},
    {"LEAST", "ora_least", 1, -1, R::FirstArg, fnLeast, kPure},
    {"NULLIF", "nullif", 2, 2, R::FirstArg, nullptr, kPure},
    // Text (ora_text_functions.cpp)
    {"UPPER", "ora_upper", 1, 1, R::Text, fnUpper, kPure},
    {"LOWER", "ora_lower", 1, 1, R::Text, fnLower, kPure},
    {"INITCAP", "ora_initcap", 1, 1, R::Text, fnInitcap, kPure},
    {"SUBSTR", "ora_substr", 2, 3, R::Text, fnSubstr, kPure},
    {"SUBSTRB", "ora_substr", 2, 3, R::Text, fnSubstr, kPure},
    {"INSTR", "ora_instr", 2, 4, R::Number, fnInstr, kPure},
    {"INSTRB", "ora_instr", 2, 4, R::Number, fnInstr, kPure},
    {"LENGTH", "ora_length", 1, 1, R::Number, fnLength, kPure},
    {"LENGTHB", "ora_lengthb", 1, 1, R::Number, fnLengthb, kPure},
    {"LPAD", "ora_lpad", 2, 3, R::Text, fnLpad, kPure},
    {"RPAD", "ora_rpad", 2, 3, R::Text, fnRpad, kPure},
    {"LTRIM", "ora_ltrim", 1, 2, R::Text, fnLtrim, kPure},
    {"RTRIM", "ora_rtrim", 1, 2, R::Text, fnRtrim, kPure},
    {"REPLACE", "ora_replace", 2, 3, R::Text, fnReplace, kPure},
    {"TRANSLATE", "ora_translate", 3, 3, R::Text, fnTranslate, kPure},
    {"CHR", "ora_chr", 1, 1, R::Text, fnChr, kPure},
    {"ASCII", "ora_ascii", 1, 1, R::Number, fnAscii, kPure},
    {nullptr, "ora_trim", 3, 3, R::Text, fnTrim, kPure},  // TRIM([LEADING|TRAILING|BOTH] [c] FROM s)
    // Operators (ora_operator_functions.cpp); || shows dates in the session's format
    {"CONCAT", "ora_concat", 2, 2, R::Text, fnConcat, kSession},
    {nullptr, "ora_concat", 2, -1, R::Text, fnConcat, kSession},  // a || b || c
    {nullptr, "ora_add", 2, 2, R::Number, fnAdd, kPure},
    {nullptr, "ora_sub", 2, 2, R::Number, fnSub, kPure},
    {nullptr, "ora_div", 2, 2, R::Number, fnDiv, kPure},
    // Conversions (ora_conversion_functions.cpp), also CAST
    {"TO_CHAR", "ora_to_char", 1, 3, R::Text, fnToChar, kSession},
    {"TO_NCHAR", "ora_to_char", 1, 3, R::Text, fnToChar, kSession},
    {"TO_DATE", "ora_to_date", 1, 3, R::Date, fnToDate, kSession},
    {"TO_TIMESTAMP", "ora_to_date", 1, 3, R::Date, fnToDate, kSession},
    {"TO_NUMBER", "ora_to_number", 1, 3, R::Number, fnToNumber, kSession},
    // Dates (ora_date_functions.cpp)
    {"ADD_MONTHS", "ora_add_months", 2, 2, R::Date, fnAddMonths, kPure},
    {"MONTHS_BETWEEN", "ora_months_between", 2, 2, R::Number, fnMonthsBetween, kPure},
    {"LAST_DAY", "ora_last_day", 1, 1, R::Date, fnLastDay, kPure},
    {nullptr, "ora_extract", 2, 2, R::Number, fnExtract, kPure},  // EXTRACT(YEAR FROM d)
    // The session (ora_session_functions.cpp)
    {"SYS_CONTEXT", "ora_sys_context", 2, 2, R::Text, fnSysContext, kSession},
    {"USERENV", "ora_userenv", 1, 1, R::Text, fnSysContext, kSession},
    {nullptr, "ora_sysdate", 0, 0, R::Date, fnSysdate, kSession},
    {nullptr, "ora_user", 0, 0, R::Text, fnUser, kSession},
    {nullptr, "ora_nextval", 1, 1, R::Number, fnNextval, kSession},
    {nullptr, "ora_currval", 1, 1, R::Number, fnCurrval, kSession},
    {nullptr, "ora_raise", 1, 1, R::Text, fnRaise, kSession},  // fails the statement with its text
};

}  // namespace

std::span<const OraFunction> oraFunctionTable() { return kTable; }

const OraFunction* findOraFunction(const QString& upperName)
{
    for (const OraFunction& f : kTable)
        if (f.oracleName && upperName == QLatin1String(f.oracleName)) return &f;
    return nullptr;
}

}  // namespace arven::sql
