// Date functions: TRUNC and ROUND (of dates, and of numbers), ADD_MONTHS,
// LAST_DAY, MONTHS_BETWEEN and EXTRACT.
#include "platform/sqlite/ora_function_impls.h"

#include "platform/sqlite/ora_function_support.h"

#include <cmath>
#include <limits>

namespace arven::sql::orafn {

namespace {

// The format is upper-cased and trimmed, so ' mm ' truncates to the month. Q in month 5 gives
// (5-1)/3*3+1 = 4, the quarter's first month. IW on a Thursday (Qt dayOfWeek 4) steps back 3 days
// to Monday. D on a Wednesday steps back 3 % 7 = 3 days to Sunday, while a Sunday (7 % 7 = 0)
// stays. Unlisted models raise ORA-01899.
QDateTime truncDate(const QDateTime& dt, const QString& fmtIn)
{
    const QString f = fmtIn.toUpper().trimmed();
    const QDate d = dt.date();
    if (f.isEmpty() || f == QLatin1String("DD") || f == QLatin1String("DDD") || f == QLatin1String("J"))
        return QDateTime(d, QTime(0, 0));
    if (f == QLatin1String("MM") || f == QLatin1String("MON") || f == QLatin1String("MONTH") || f == QLatin1String("RM"))
        return QDateTime(QDate(d.year(), d.month(), 1), QTime(0, 0));
    if (f == QLatin1String("YYYY") || f == QLatin1String("YEAR") || f == QLatin1String("YYY") || f == QLatin1String("YY")
        || f == QLatin1String("Y") || f == QLatin1String("RRRR") || f == QLatin1String("RR") || f == QLatin1String("SYYYY"))
        return QDateTime(QDate(d.year(), 1, 1), QTime(0, 0));
    if (f == QLatin1String("Q")) return QDateTime(QDate(d.year(), (d.month() - 1) / 3 * 3 + 1, 1), QTime(0, 0));
    if (f == QLatin1String("HH") || f == QLatin1String("HH24") || f == QLatin1String("HH12"))
        return QDateTime(d, QTime(dt.time().hour(), 0));
    if (f == QLatin1String("MI")) return QDateTime(d, QTime(dt.time().hour(), dt.time().minute()));
    if (f == QLatin1String("IW")) return QDateTime(d.addDays(1 - d.dayOfWeek()), QTime(0, 0));
    if (f == QLatin1String("D") || f == QLatin1String("DY") || f == QLatin1String("DAY"))
        return QDateTime(d.addDays(-(d.dayOfWeek() % 7)), QTime(0, 0));
    oraError(QStringLiteral("ORA-01899: bad precision specifier ('%1')").arg(fmtIn));
}

// std::round rounds halves away from zero, and the 4-epsilon relative nudge catches products just
// under a half. For 1.005 to 2 digits, scaling gives 100.49999999999999; the nudge lifts it past
// 100.5, giving 101 and then 1.01. Negative digits round to tens or hundreds: 1234.5 with -2
// scales to 12.345, rounds to 12 and gives 1200.
double roundHalfAway(double v, int digits)
{
    // through the decimal text, so that 1.005 rounds as written
    const QString s = QString::number(v, 'g', 15);
    bool ok = false;
    const double exact = s.toDouble(&ok);
    const double p = std::pow(10.0, digits);
    double scaled = (ok ? exact : v) * p;
    scaled = std::round(scaled * (1 + 4 * std::numeric_limits<double>::epsilon()));
    return scaled / p;
}

}  // namespace

// Dates go through truncDate. An integer with non-negative digits is returned as is, keeping its
// integer type. Otherwise the scaled value is cut toward zero: 3.789 with 2 digits becomes 378.9,
// then 378, then 3.78.
void fnTrunc(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) {
            sqlite3_result_null(ctx);
            return;
        }
        QDateTime dt;
        if (argDate(argv[0], dt)) {
            resultDate(ctx, truncDate(dt, argc > 1 ? argText(argv[1]) : QString()));
            return;
        }
        const Num n = argNumber(argv[0]);
        const int digits = argc > 1 ? static_cast<int>(argInt(argv[1])) : 0;
        if (n.isInt && digits >= 0) {
            sqlite3_result_int64(ctx, n.i);
            return;
        }
        const double p = std::pow(10.0, digits);
        resultNumber(ctx, std::trunc(n.d * p) / p);
    });
}

// Dates are truncated, then moved forward one unit only for DD (hour 12 or later), MM, MON or
// MONTH (day 16 or later), and YYYY, YEAR or YY (month 7 or later); other models such as Q or HH
// are only truncated. Numbers take fnTrunc's integer shortcut and otherwise use roundHalfAway.
void fnRound(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) {
            sqlite3_result_null(ctx);
            return;
        }
        QDateTime dt;
        if (argDate(argv[0], dt)) {
            const QString f = argc > 1 ? argText(argv[1]).toUpper() : QStringLiteral("DD");
            QDateTime t = truncDate(dt, f);
            if (f == QLatin1String("DD") || f.isEmpty()) {
                if (dt.time().hour() >= 12) t = t.addDays(1);
            } else if (f == QLatin1String("MM") || f == QLatin1String("MON") || f == QLatin1String("MONTH")) {
                if (dt.date().day() >= 16) t = QDateTime(t.date().addMonths(1), QTime(0, 0));
            } else if (f == QLatin1String("YYYY") || f == QLatin1String("YEAR") || f == QLatin1String("YY")) {
                if (dt.date().month() >= 7) t = QDateTime(t.date().addYears(1), QTime(0, 0));
            }
            resultDate(ctx, t);
            return;
        }
        const Num n = argNumber(argv[0]);
        const int digits = argc > 1 ? static_cast<int>(argInt(argv[1])) : 0;
        if (n.isInt && digits >= 0) {
            sqlite3_result_int64(ctx, n.i);
            return;
        }
        resultNumber(ctx, roundHalfAway(n.value(), digits));
    });
}

// A non-date first argument raises ORA-00932, and the time of day is carried over unchanged.
void fnAddMonths(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]) || isNull(argv[1])) {
            sqlite3_result_null(ctx);
            return;
        }
        QDateTime dt;
        if (!argDate(argv[0], dt)) oraError(QStringLiteral("ORA-00932: inconsistent datatypes: expected DATE"));
        const int months = static_cast<int>(argInt(argv[1]));
        const QDate d = dt.date();
        QDate r = d.addMonths(months);
        // A last-of-month start stays last-of-month: the last day of a 30-day month plus one month
        // lands on day 31, not 30. Otherwise QDate::addMonths clamps a missing day to the month's
        // end.
        if (d.day() == d.daysInMonth()) r = QDate(r.year(), r.month(), r.daysInMonth());
        resultDate(ctx, QDateTime(r, dt.time()));
    });
}

void fnLastDay(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0])) {
            sqlite3_result_null(ctx);
            return;
        }
        QDateTime dt;
        if (!argDate(argv[0], dt)) oraError(QStringLiteral("ORA-00932: inconsistent datatypes: expected DATE"));
        const QDate d = dt.date();
        // Keeps the time of day; only the day moves.
        resultDate(ctx, QDateTime(QDate(d.year(), d.month(), d.daysInMonth()), dt.time()));
    });
}

void fnMonthsBetween(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]) || isNull(argv[1])) {
            sqlite3_result_null(ctx);
            return;
        }
        QDateTime a, b;
        if (!argDate(argv[0], a) || !argDate(argv[1], b))
            oraError(QStringLiteral("ORA-00932: inconsistent datatypes: expected DATE"));
        const QDate da = a.date(), db = b.date();
        const int months = (da.year() - db.year()) * 12 + (da.month() - db.month());
        const bool lastA = da.day() == da.daysInMonth(), lastB = db.day() == db.daysInMonth();
        // The same day of month, or both dates on their month's last day, gives a whole number
        // with no time part counted.
        if (da.day() == db.day() || (lastA && lastB)) {
            resultNumber(ctx, months);
            return;
        }
        const double secsA = a.time().msecsSinceStartOfDay() / 1000.0;
        const double secsB = b.time().msecsSinceStartOfDay() / 1000.0;
        // Other pairs add the day difference plus the time difference in days, over a fixed 31-day
        // month. Day 15 against day 1 at equal times adds 14/31, about 0.4516. The result is
        // negative when the first date is earlier.
        const double frac = ((da.day() - db.day()) + (secsA - secsB) / 86400.0) / 31.0;
        resultNumber(ctx, months + frac);
    });
}

void fnExtract(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[1])) {
            sqlite3_result_null(ctx);
            return;
        }
        QDateTime dt;
        if (!argDate(argv[1], dt)) oraError(QStringLiteral("ORA-30076: invalid extract field for extract source"));
        // The field name is compared exactly as passed, upper-case only; any name other than the
        // five listed, lower-case ones included, yields seconds.
        const QString f = argText(argv[0]);
        qint64 v = 0;
        if (f == QLatin1String("YEAR")) v = dt.date().year();
        else if (f == QLatin1String("MONTH")) v = dt.date().month();
        else if (f == QLatin1String("DAY")) v = dt.date().day();
        else if (f == QLatin1String("HOUR")) v = dt.time().hour();
        else if (f == QLatin1String("MINUTE")) v = dt.time().minute();
        else v = dt.time().second();
        sqlite3_result_int64(ctx, v);
    });
}

}  // namespace arven::sql::orafn
