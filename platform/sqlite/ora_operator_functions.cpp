// The operators the translator turns into calls: || (null as empty text,
// dates in the session's format), + and - (date arithmetic in days, integer
// overflow to decimal) and / (decimal division, ORA-01476 on zero).
#include "platform/sqlite/ora_function_impls.h"

#include "platform/sql/ora_format.h"
#include "platform/sqlite/ora_function_support.h"

namespace arven::sql::orafn {

void fnConcat(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        // The result is collected as UTF-8 bytes; null arguments add nothing, as if they were
        // empty text.
        QByteArray out;
        for (int i = 0; i < argc; ++i) {
            sqlite3_value* v = argv[i];
            switch (sqlite3_value_type(v)) {
            case SQLITE_NULL: break;
            case SQLITE_INTEGER: out += QByteArray::number(sqlite3_value_int64(v)); break;
            // Floats use ora::numberText so they print the same way as in argText.
            case SQLITE_FLOAT: out += ora::numberText(sqlite3_value_double(v)).toUtf8(); break;
            default: {
                const char* s = reinterpret_cast<const char*>(sqlite3_value_text(v));
                const int len = sqlite3_value_bytes(v);
                // 19 is the length of a 'YYYY-MM-DD HH:MM:SS' text, so longer or shorter text is
                // copied as it is.
                if (len == 19 && looksLikeDate(s, len)) {
                    // a date in text context takes the session's date format
                    out += ora::formatDate(textToDate(s, len), nlsDateFormat(connOf(ctx)), nlsPortuguese(connOf(ctx))).toUtf8();
                } else {
                    out.append(s, len);
                }
            }
            }
        }
        // Only an all-null or all-empty concatenation is null: 'a' || null gives 'a'.
        if (out.isEmpty()) sqlite3_result_null(ctx);
        else sqlite3_result_text(ctx, out.constData(), out.size(), SQLITE_TRANSIENT);
    });
}

void fnAdd(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]) || isNull(argv[1])) {
            sqlite3_result_null(ctx);
            return;
        }
        QDateTime da, db;
        // An argument is a date only if it is date text; a number argument is never treated as
        // one.
        const bool isDa = argDate(argv[0], da), isDb = argDate(argv[1], db);
        if (isDa && isDb) oraError(QStringLiteral("ORA-00975: date + date not allowed"));
        // The number is a count of days: adding 0.5 moves the date 12 hours.
        if (isDa) { resultDate(ctx, addSeconds(da, argNumber(argv[1]).value())); return; }
        if (isDb) { resultDate(ctx, addSeconds(db, argNumber(argv[0]).value())); return; }
        const Num a = argNumber(argv[0]), b = argNumber(argv[1]);
        qint64 r;
        // An integer sum that overflows int64 falls back to the double sum instead of wrapping.
        if (a.isInt && b.isInt && !__builtin_add_overflow(a.i, b.i, &r)) sqlite3_result_int64(ctx, r);
        else resultNumber(ctx, a.value() + b.value());
    });
}

void fnSub(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]) || isNull(argv[1])) {
            sqlite3_result_null(ctx);
            return;
        }
        QDateTime da, db;
        const bool isDa = argDate(argv[0], da), isDb = argDate(argv[1], db);
        // Date minus date is the first minus the second, in days, as a number.
        if (isDa && isDb) { resultNumber(ctx, daysBetween(da, db)); return; }
        if (isDa) { resultDate(ctx, addSeconds(da, -argNumber(argv[1]).value())); return; }
        // Number minus date has no meaning, so it is an error.
        if (isDb) oraError(QStringLiteral("ORA-00932: inconsistent datatypes: expected NUMBER got DATE"));
        const Num a = argNumber(argv[0]), b = argNumber(argv[1]);
        qint64 r;
        if (a.isInt && b.isInt && !__builtin_sub_overflow(a.i, b.i, &r)) sqlite3_result_int64(ctx, r);
        else resultNumber(ctx, a.value() - b.value());
    });
}

void fnDiv(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]) || isNull(argv[1])) {
            sqlite3_result_null(ctx);
            return;
        }
        const Num a = argNumber(argv[0]), b = argNumber(argv[1]);
        // The check uses value(), so both 0 and 0.0 are caught.
        if (b.value() == 0) oraError(QStringLiteral("ORA-01476: divisor is equal to zero"));
        // Only an exact integer quotient stays an integer: 6/3 gives 2, while 7/2 goes to double
        // and gives 3.5. A divisor of -1 is excluded because INT64_MIN / -1 overflows.
        if (a.isInt && b.isInt && b.i != -1 && a.i % b.i == 0) {
            sqlite3_result_int64(ctx, a.i / b.i);
            return;
        }
        resultNumber(ctx, a.value() / b.value());
    });
}

}  // namespace arven::sql::orafn
