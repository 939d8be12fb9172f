// TO_CHAR, TO_DATE and TO_NUMBER with format models and the session's NLS
// settings (format work in ora_format.cpp).
#include "platform/sqlite/ora_function_impls.h"

#include "platform/sql/ora_format.h"
#include "platform/sqlite/ora_function_support.h"

namespace arven::sql::orafn {

// Null input or null format gives NULL. Dates use the given model or the session's date format.
// Other values with no model come back as their text. Text with a model is first read as a plain
// number with default separators, then formatted. A third argument containing PORTUGUESE in any
// case selects Portuguese for dates; for numbers it is read as NLS numeric characters layered over
// the session's.
void fnToChar(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        sqlite3_value* x = argv[0];
        if (isNull(x) || (argc > 1 && isNull(argv[1]))) {
            sqlite3_result_null(ctx);
            return;
        }
        SqliteConn* c = connOf(ctx);
        QDateTime dt;
        if (argDate(x, dt)) {
            const QString fmt = argc > 1 ? argText(argv[1]) : nlsDateFormat(c);
            bool pt = nlsPortuguese(c);
            if (argc > 2) pt = argText(argv[2]).contains(QLatin1String("PORTUGUESE"), Qt::CaseInsensitive);
            resultText(ctx, ora::formatDate(dt, fmt, pt));
            return;
        }
        const int type = sqlite3_value_type(x);
        if (argc == 1) {
            resultText(ctx, argText(x));
            return;
        }
        if (type == SQLITE_TEXT) {
            double d = 0;
            const QString s = argText(x);
            // Only the first 40 characters of the bad text go into the message.
            if (!ora::parseNumber(s, {}, {}, d)) oraError(QStringLiteral("ORA-01722: invalid number ('%1')").arg(s.left(40)));
            ora::NumericChars nls = nlsNumeric(c);
            if (argc > 2) nls = ora::parseNumericChars(argText(argv[2]), nls);
            resultText(ctx, ora::formatNumber(d, argText(argv[1]), nls));
            return;
        }
        ora::NumericChars nls = nlsNumeric(c);
        if (argc > 2 && !isNull(argv[2])) nls = ora::parseNumericChars(argText(argv[2]), nls);
        resultText(ctx, ora::formatNumber(argNumber(x).value(), argText(argv[1]), nls));
    });
}

void fnToDate(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        sqlite3_value* x = argv[0];
        if (isNull(x) || (argc > 1 && isNull(argv[1]))) {
            sqlite3_result_null(ctx);
            return;
        }
        SqliteConn* c = connOf(ctx);
        QDateTime dt;
        if (argDate(x, dt)) {
            // already a date (a bound date-time, a DATE column): Oracle would
            // print it in the session's format and read it back; keep it whole
            resultDate(ctx, dt);
            return;
        }
        const QString text = argText(x);
        bool pt = nlsPortuguese(c);
        if (argc > 2) pt = argText(argv[2]).contains(QLatin1String("PORTUGUESE"), Qt::CaseInsensitive);
        // With an explicit format, a parse error is not caught and reaches the caller.
        if (argc > 1) {
            resultDate(ctx, ora::parseDate(text, argText(argv[1]), c->sysdate().dateTime, pt));
            return;
        }
        // no format: the session's format, then the usual shapes
        try {
            resultDate(ctx, ora::parseDate(text, nlsDateFormat(c), c->sysdate().dateTime, pt));
            return;
        } catch (const EDatabaseError&) {
        }
        const char* const fallbacks[] = {"YYYY-MM-DD HH24:MI:SS", "YYYY-MM-DD", "DD/MM/YYYY HH24:MI:SS", "DD/MM/YYYY"};
        for (const char* f : fallbacks) {
            try {
                resultDate(ctx, ora::parseDate(text, QLatin1String(f), c->sysdate().dateTime, pt));
                return;
            } catch (const EDatabaseError&) {
            }
        }
        // Reached only when every shape has failed.
        oraError(QStringLiteral("ORA-01861: literal does not match format string ('%1')").arg(text.left(40)));
    });
}

// Text is read by the format when one is given, with the session's separators optionally
// overridden by a non-null third argument; with no format, default-constructed NumericChars are
// used and the session's separators are ignored.
void fnToNumber(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        sqlite3_value* x = argv[0];
        if (isNull(x)) {
            sqlite3_result_null(ctx);
            return;
        }
        const int type = sqlite3_value_type(x);
        // Returns the value itself, so an integer keeps its SQLite integer type instead of passing
        // through double.
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
            sqlite3_result_value(ctx, x);
            return;
        }
        const QString s = argText(x);
        ora::NumericChars nls = nlsNumeric(connOf(ctx));
        if (argc > 2 && !isNull(argv[2])) nls = ora::parseNumericChars(argText(argv[2]), nls);
        double d = 0;
        const QString fmt = argc > 1 ? argText(argv[1]) : QString();
        if (!ora::parseNumber(s, fmt, fmt.isEmpty() ? ora::NumericChars{} : nls, d))
            oraError(QStringLiteral("ORA-01722: invalid number ('%1')").arg(s.left(40)));
        resultNumber(ctx, d);
    });
}

}  // namespace arven::sql::orafn
