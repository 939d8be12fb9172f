// Number functions: SIGN, CEIL, FLOOR, SQRT, EXP, LN, LOG, MOD, REMAINDER,
// POWER, GREATEST and LEAST; numeric text converts, ORA-01722 otherwise.
#include "platform/sqlite/ora_function_impls.h"

#include "platform/sqlite/ora_function_support.h"

#include <cmath>

namespace arven::sql::orafn {

namespace {

// Shared shape of the one-argument number functions: a null argument gives null, and anything
// thrown while converting becomes the statement's error.
template <typename F>
void unaryNumber(sqlite3_context* ctx, sqlite3_value** argv, F f)
{
    guarded(ctx, [&] {
        if (isNull(argv[0])) {
            sqlite3_result_null(ctx);
            return;
        }
        f(argNumber(argv[0]));
    });
}

}  // namespace

void fnSign(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    unaryNumber(ctx, argv, [&](const Num& n) {
        // value() covers both integer and decimal arguments, and the result is always the integer
        // -1, 0 or 1.
        const double v = n.value();
        sqlite3_result_int64(ctx, v > 0 ? 1 : (v < 0 ? -1 : 0));
    });
}

void fnCeil(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    unaryNumber(ctx, argv, [&](const Num& n) {
        // An integer is already its own ceiling; a decimal goes through resultNumber, so 2.1 is
        // stored as the integer 3.
        if (n.isInt) sqlite3_result_int64(ctx, n.i);
        else resultNumber(ctx, std::ceil(n.d));
    });
}

void fnFloor(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    unaryNumber(ctx, argv, [&](const Num& n) {
        if (n.isInt) sqlite3_result_int64(ctx, n.i);
        else resultNumber(ctx, std::floor(n.d));
    });
}

void fnSqrt(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    unaryNumber(ctx, argv, [&](const Num& n) {
        // Zero is allowed; a negative value is rejected before sqrt could produce NaN.
        if (n.value() < 0) oraError(QStringLiteral("ORA-01428: argument '%1' is out of range").arg(n.value()));
        resultNumber(ctx, std::sqrt(n.value()));
    });
}

void fnExp(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // When exp overflows to infinity, resultNumber raises ORA-01426.
    unaryNumber(ctx, argv, [&](const Num& n) { resultNumber(ctx, std::exp(n.value())); });
}

void fnLn(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    unaryNumber(ctx, argv, [&](const Num& n) {
        // Zero is rejected as well as negatives, since log(0) is not finite.
        if (n.value() <= 0) oraError(QStringLiteral("ORA-01428: argument '%1' is out of range").arg(n.value()));
        resultNumber(ctx, std::log(n.value()));
    });
}

void fnLog(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]) || isNull(argv[1])) {
            sqlite3_result_null(ctx);
            return;
        }
        // The first argument is the base and the second the number.
        const double b = argNumber(argv[0]).value(), x = argNumber(argv[1]).value();
        // Base 1 is rejected because log(1) is zero and would be the divisor.
        if (b <= 0 || b == 1 || x <= 0) oraError(QStringLiteral("ORA-01428: argument is out of range"));
        resultNumber(ctx, std::log(x) / std::log(b));
    });
}

void fnMod(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]) || isNull(argv[1])) {
            sqlite3_result_null(ctx);
            return;
        }
        const Num a = argNumber(argv[0]), b = argNumber(argv[1]);
        // A zero divisor returns the dividend unchanged: MOD(7, 0) gives 7.
        if (b.value() == 0) {
            resultNum(ctx, a);
            return;
        }
        // C++ % takes the sign of the dividend, so MOD(-7, 3) gives -1. A divisor of -1 is
        // excluded because INT64_MIN % -1 overflows; the formula below gives 0 for it.
        if (a.isInt && b.isInt && b.i != -1) {
            sqlite3_result_int64(ctx, a.i % b.i);
            return;
        }
        // Uses the truncated quotient: MOD(7.5, 2) is 7.5 - 2*trunc(3.75), which is 1.5.
        resultNumber(ctx, a.value() - b.value() * std::trunc(a.value() / b.value()));
    });
}

void fnRemainder(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]) || isNull(argv[1])) {
            sqlite3_result_null(ctx);
            return;
        }
        const double a = argNumber(argv[0]).value(), b = argNumber(argv[1]).value();
        if (b == 0) oraError(QStringLiteral("ORA-01476: divisor is equal to zero"));
        // std::remainder rounds the quotient to the nearest integer: REMAINDER(7, 4) is 7 - 4*2,
        // which is -1.
        resultNumber(ctx, std::remainder(a, b));
    });
}

void fnPower(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]) || isNull(argv[1])) {
            sqlite3_result_null(ctx);
            return;
        }
        const double a = argNumber(argv[0]).value(), b = argNumber(argv[1]).value();
        // A negative base with a fractional exponent is rejected, because pow would return NaN.
        if (a < 0 && b != std::trunc(b)) oraError(QStringLiteral("ORA-01428: argument is out of range"));
        resultNumber(ctx, std::pow(a, b));
    });
}

namespace {

void extremum(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool greatest)
{
    guarded(ctx, [&] {
        for (int i = 0; i < argc; ++i)
            if (isNull(argv[i])) {
                sqlite3_result_null(ctx);
                return;
            }
        // The type of the first argument decides between numeric and text comparison. Later
        // arguments are converted to that kind, so non-numeric text after a number raises
        // ORA-01722.
        const int t0 = sqlite3_value_type(argv[0]);
        int best = 0;
        if (t0 == SQLITE_INTEGER || t0 == SQLITE_FLOAT) {
            double bv = argNumber(argv[0]).value();
            for (int i = 1; i < argc; ++i) {
                const double v = argNumber(argv[i]).value();
                // The comparison is strict, so the first of several equal values wins.
                if (greatest ? v > bv : v < bv) {
                    bv = v;
                    best = i;
                }
            }
            // The winning argument is read again so that an integer comes back as an integer.
            resultNum(ctx, argNumber(argv[best]));
            return;
        }
        QString bs = argText(argv[0]);
        for (int i = 1; i < argc; ++i) {
            const QString s = argText(argv[i]);
            // QString comparison orders by UTF-16 code units, not by a locale collation.
            if (greatest ? s > bs : s < bs) {
                bs = s;
                best = i;
            }
        }
        resultText(ctx, bs);
    });
}

}  // namespace

void fnGreatest(sqlite3_context* ctx, int argc, sqlite3_value** argv) { extremum(ctx, argc, argv, true); }
void fnLeast(sqlite3_context* ctx, int argc, sqlite3_value** argv) { extremum(ctx, argc, argv, false); }

}  // namespace arven::sql::orafn
