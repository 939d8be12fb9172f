// The rows of the SQL function table (ora_function_table.h). Aliases share
// a SQL function (SUBSTRB -> ora_substr); rows that share one must give it
// the same readsSession. The comments name the SQLite driver's files that
// implement each group (platform/sqlite).
#include "platform/sql/ora_function_table.h"

namespace arven::sql {

namespace {

using R = OraResult;
constexpr bool kSession = true;
constexpr bool kPure = false;
constexpr bool kOwn = true;    // the engine's own function
constexpr bool kOurs = false;  // provided by the driver

const OraFunction kTable[] = {
    // Numbers (ora_number_functions.cpp; ROUND and TRUNC in ora_date_functions.cpp)
    {"ABS", "abs", 1, 1, R::Number, kOwn, kPure},
    {"SIGN", "ora_sign", 1, 1, R::Number, kOurs, kPure},
    {"CEIL", "ora_ceil", 1, 1, R::Number, kOurs, kPure},
    {"FLOOR", "ora_floor", 1, 1, R::Number, kOurs, kPure},
    {"MOD", "ora_mod", 2, 2, R::Number, kOurs, kPure},
    {"REMAINDER", "ora_remainder", 2, 2, R::Number, kOurs, kPure},
    {"POWER", "ora_power", 2, 2, R::Number, kOurs, kPure},
    {"SQRT", "ora_sqrt", 1, 1, R::Number, kOurs, kPure},
    {"EXP", "ora_exp", 1, 1, R::Number, kOurs, kPure},
    {"LN", "ora_ln", 1, 1, R::Number, kOurs, kPure},
    {"LOG", "ora_log", 2, 2, R::Number, kOurs, kPure},
    {"ROUND", "ora_round", 1, 2, R::FirstArg, kOurs, kPure},
    {"TRUNC", "ora_trunc", 1, 2, R::FirstArg, kOurs, kPure},
    {"GREATEST", "ora_greatest", 1, -1, R::FirstArg, kOurs, kPure},
    {"LEAST", "ora_least", 1, -1, R::FirstArg, kOurs, kPure},
    {"NULLIF", "nullif", 2, 2, R::FirstArg, kOwn, kPure},
    // Text (ora_text_functions.cpp)
    {"UPPER", "ora_upper", 1, 1, R::Text, kOurs, kPure},
    {"LOWER", "ora_lower", 1, 1, R::Text, kOurs, kPure},
    {"INITCAP", "ora_initcap", 1, 1, R::Text, kOurs, kPure},
    {"SUBSTR", "ora_substr", 2, 3, R::Text, kOurs, kPure},
    {"SUBSTRB", "ora_substr", 2, 3, R::Text, kOurs, kPure},
    {"INSTR", "ora_instr", 2, 4, R::Number, kOurs, kPure},
    {"INSTRB", "ora_instr", 2, 4, R::Number, kOurs, kPure},
    {"LENGTH", "ora_length", 1, 1, R::Number, kOurs, kPure},
    {"LENGTHB", "ora_lengthb", 1, 1, R::Number, kOurs, kPure},
    {"LPAD", "ora_lpad", 2, 3, R::Text, kOurs, kPure},
    {"RPAD", "ora_rpad", 2, 3, R::Text, kOurs, kPure},
    {"LTRIM", "ora_ltrim", 1, 2, R::Text, kOurs, kPure},
    {"RTRIM", "ora_rtrim", 1, 2, R::Text, kOurs, kPure},
    {"REPLACE", "ora_replace", 2, 3, R::Text, kOurs, kPure},
    {"TRANSLATE", "ora_translate", 3, 3, R::Text, kOurs, kPure},
    {"CHR", "ora_chr", 1, 1, R::Text, kOurs, kPure},
    {"ASCII", "ora_ascii", 1, 1, R::Number, kOurs, kPure},
    {nullptr, "ora_trim", 3, 3, R::Text, kOurs, kPure},  // TRIM([LEADING|TRAILING|BOTH] [c] FROM s)
    // Operators (ora_operator_functions.cpp); || shows dates in the session's format
    {"CONCAT", "ora_concat", 2, 2, R::Text, kOurs, kSession},
    {nullptr, "ora_concat", 2, -1, R::Text, kOurs, kSession},  // a || b || c
    {nullptr, "ora_add", 2, 2, R::Number, kOurs, kPure},
    {nullptr, "ora_sub", 2, 2, R::Number, kOurs, kPure},
    {nullptr, "ora_div", 2, 2, R::Number, kOurs, kPure},
    // Conversions (ora_conversion_functions.cpp), also CAST
    {"TO_CHAR", "ora_to_char", 1, 3, R::Text, kOurs, kSession},
    {"TO_NCHAR", "ora_to_char", 1, 3, R::Text, kOurs, kSession},
    {"TO_DATE", "ora_to_date", 1, 3, R::Date, kOurs, kSession},
    {"TO_TIMESTAMP", "ora_to_date", 1, 3, R::Date, kOurs, kSession},
    {"TO_NUMBER", "ora_to_number", 1, 3, R::Number, kOurs, kSession},
    // Dates (ora_date_functions.cpp)
    {"ADD_MONTHS", "ora_add_months", 2, 2, R::Date, kOurs, kPure},
    {"MONTHS_BETWEEN", "ora_months_between", 2, 2, R::Number, kOurs, kPure},
    {"LAST_DAY", "ora_last_day", 1, 1, R::Date, kOurs, kPure},
    {nullptr, "ora_extract", 2, 2, R::Number, kOurs, kPure},  // EXTRACT(YEAR FROM d)
    // The session (ora_session_functions.cpp)
    {"SYS_CONTEXT", "ora_sys_context", 2, 2, R::Text, kOurs, kSession},
    {"USERENV", "ora_userenv", 1, 1, R::Text, kOurs, kSession},
    {nullptr, "ora_sysdate", 0, 0, R::Date, kOurs, kSession},
    {nullptr, "ora_user", 0, 0, R::Text, kOurs, kSession},
    {nullptr, "ora_nextval", 1, 1, R::Number, kOurs, kSession},
    {nullptr, "ora_currval", 1, 1, R::Number, kOurs, kSession},
    {nullptr, "ora_raise", 1, 1, R::Text, kOurs, kSession},  // fails the statement with its text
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
