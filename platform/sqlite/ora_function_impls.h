/*
 * Declares the C callbacks behind the ora_* SQL functions, grouped by the file that implements
 * each. Every callback has SQLite's scalar-function shape: a context that receives the result or
 * the error, the argument count and the argument array. That lets one callback serve several
 * arities, as fnToChar does with one to three arguments. Callers never invoke these directly;
 * SQLite calls them once they are bound to their SQL names.
 */
#pragma once
// Internal: the ora_* SQL functions, by the file that implements them. Their
// SQL names and argument counts are in platform/sql/ora_function_table.cpp;
// ora_functions.cpp binds each to its name.
struct sqlite3_context;
// Forward declarations are enough because only pointers are used, so including this header does
// not pull in sqlite3.h.
struct sqlite3_value;

namespace arven::sql::orafn {

// ora_session_functions.cpp
void fnSysdate(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnUser(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnNextval(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnCurrval(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnRaise(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnSysContext(sqlite3_context* ctx, int argc, sqlite3_value** argv);

// ora_operator_functions.cpp
void fnConcat(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnAdd(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnSub(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnDiv(sqlite3_context* ctx, int argc, sqlite3_value** argv);

// ora_conversion_functions.cpp
void fnToChar(sqlite3_context* ctx, int argc, sqlite3_value** argv);
// Parses with an explicit model, else with the session's date format and then four fixed shapes; a
// date argument passes through unchanged.
void fnToDate(sqlite3_context* ctx, int argc, sqlite3_value** argv);
// Numbers pass through; text is read with the session's NumericChars only when a format is given.
void fnToNumber(sqlite3_context* ctx, int argc, sqlite3_value** argv);

// ora_date_functions.cpp
void fnTrunc(sqlite3_context* ctx, int argc, sqlite3_value** argv);
// Accepts a date or a number as its first argument; numbers round half away from zero.
void fnRound(sqlite3_context* ctx, int argc, sqlite3_value** argv);
// Keeps a month-end start at month-end.
void fnAddMonths(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnLastDay(sqlite3_context* ctx, int argc, sqlite3_value** argv);
// Fractions are counted over a 31-day month.
void fnMonthsBetween(sqlite3_context* ctx, int argc, sqlite3_value** argv);
// Takes the field name first and the date second.
void fnExtract(sqlite3_context* ctx, int argc, sqlite3_value** argv);

// ora_text_functions.cpp
void fnUpper(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnLower(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnInitcap(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnSubstr(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnInstr(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnLength(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnLengthb(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnLpad(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnRpad(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnLtrim(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnRtrim(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnTrim(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnReplace(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnTranslate(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnChr(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnAscii(sqlite3_context* ctx, int argc, sqlite3_value** argv);

// ora_number_functions.cpp
void fnSign(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnCeil(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnFloor(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnSqrt(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnExp(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnLn(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnLog(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnMod(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnRemainder(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnPower(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnGreatest(sqlite3_context* ctx, int argc, sqlite3_value** argv);
void fnLeast(sqlite3_context* ctx, int argc, sqlite3_value** argv);

}  // namespace arven::sql::orafn
