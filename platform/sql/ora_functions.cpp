// The ora_* SQL functions that the translated text calls, each with
// Oracle's semantics: empty text is null (no function returns ''), dates
// are texts 'YYYY-MM-DD HH:MM:SS', numbers in text convert implicitly
// (ORA-01722 when they are not numbers), SYSDATE is fixed per statement.
// Also the wrappers of the extension functions of the server layer.
#include "platform/sql/ora_functions.h"

#include "platform/data/errors.h"
#include "platform/data/value.h"
#include "platform/sql/ora_format.h"
#include "platform/sql/sqlite_conn.h"

#include <sqlite3.h>

#include <cmath>
#include <limits>

namespace arven::sql {

namespace {

// Every ora_* function is registered by reg with the SqliteConn as its user data, so this cast
// holds for them; fnExtension gets an ExtFn instead and must not call this.
SqliteConn* connOf(sqlite3_context* ctx) { return static_cast<SqliteConn*>(sqlite3_user_data(ctx)); }

// The message goes to SQLite as UTF-8 with an explicit byte length; SQLite copies it, so the local
// buffer may end with this call.
void resultError(sqlite3_context* ctx, const QString& msg)
{
    const QByteArray m = msg.toUtf8();
    sqlite3_result_error(ctx, m.constData(), m.size());
}

// Runs a function body and turns any C++ exception into an SQLite error result, so no exception
// crosses SQLite's C frames. Exception is caught before std::exception so its own message is kept.
template <typename F>
void guarded(sqlite3_context* ctx, F&& f)
{
    try {
        f();
    } catch (const Exception& e) {
        resultError(ctx, e.message());
    } catch (const std::exception& e) {
        resultError(ctx, QString::fromUtf8(e.what()));
    } catch (...) {
        resultError(ctx, QStringLiteral("unknown error in SQL function"));
    }
}

// Functions report Oracle errors by throwing, and guarded turns the throw into the statement's
// error. Being noreturn lets callers write a bare if, and lets truncDate end without a return.
[[noreturn]] void oraError(const QString& msg) { throw EDatabaseError(msg); }

// ---- reading arguments

bool isNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }

// Only TEXT values count as dates: those that looksLikeDate accepts and that convert to a valid
// QDateTime. Numbers and other text give false, and callers then take their numeric or text path.
bool argDate(sqlite3_value* v, QDateTime& out)
{
    if (sqlite3_value_type(v) != SQLITE_TEXT) return false;
    const char* s = reinterpret_cast<const char*>(sqlite3_value_text(v));
    const int len = sqlite3_value_bytes(v);
    if (!looksLikeDate(s, len)) return false;
    out = textToDate(s, len);
    return out.isValid();
}

// NULL gives a null QString, which resultText turns back into NULL. Numbers take Oracle's
// canonical text, so 0.5 reads as ".5". Text and blobs are read as UTF-16, and the byte count is
// halved to get code units.
QString argText(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return {};
    case SQLITE_INTEGER: return ora::numberText(static_cast<qint64>(sqlite3_value_int64(v)));
    case SQLITE_FLOAT: return ora::numberText(sqlite3_value_double(v));
    default: {
        const void* p = sqlite3_value_text16(v);
        const int bytes = sqlite3_value_bytes16(v);
        return QString(reinterpret_cast<const QChar*>(p), bytes / 2);
    }
    }
}

// A number argument: integers stay integers; numeric text converts (ORA-01722 otherwise).
struct Num {
    // When true, i holds the exact value and d a copy of it as double. When false, only d is
    // meaningful.
    bool isInt = false;
    qint64 i = 0;
    double d = 0;
    // Prefers the exact integer, so callers that mix integers and doubles lose no precision on the
    // integer side.
    double value() const { return isInt ? static_cast<double>(i) : d; }
};

// Integers stay exact. Text must parse as a number, and it becomes an integer only when it is
// whole, written without '.' or an exponent, and below 9e15, where a double still holds every
// integer exactly. So "42" gives i = 42, while "42.0" and "1e3" stay doubles.
Num argNumber(sqlite3_value* v)
{
    Num n;
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        n.isInt = true;
        n.i = sqlite3_value_int64(v);
        n.d = static_cast<double>(n.i);
        return n;
    case SQLITE_FLOAT:
        n.d = sqlite3_value_double(v);
        return n;
    default: {
        const QString s = argText(v);
        double d = 0;
        // The quoted text is cut to 40 characters to keep the error message short.
        if (!ora::parseNumber(s, {}, {}, d)) oraError(QStringLiteral("ORA-01722: invalid number ('%1')").arg(s.left(40)));
        const double t = std::trunc(d);
        if (t == d && std::fabs(d) < 9e15 && !s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
            n.isInt = true;
            n.i = static_cast<qint64>(d);
        }
        n.d = d;
        return n;
    }
    }
}

// Non-integers are truncated toward zero: 2.9 gives 2 and -2.9 gives -2.
qint64 argInt(sqlite3_value* v)
{
    const Num n = argNumber(v);
    return n.isInt ? n.i : static_cast<qint64>(std::trunc(n.d));
}

// ---- results

void resultText(sqlite3_context* ctx, const QString& s)
{
    // Oracle treats '' as NULL. Every text result goes through here, so no function returns an
    // empty string.
    if (s.isEmpty()) sqlite3_result_null(ctx);
    else sqlite3_result_text16(ctx, s.utf16(), static_cast<int>(s.size() * 2), SQLITE_TRANSIENT);
}

// An invalid QDateTime, for example from a failed conversion, becomes NULL. SQLITE_TRANSIENT makes
// SQLite copy t before t is destroyed.
void resultDate(sqlite3_context* ctx, const QDateTime& dt)
{
    if (!dt.isValid()) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray t = dateToText(dt);
    sqlite3_result_text(ctx, t.constData(), t.size(), SQLITE_TRANSIENT);
}

// NaN and infinities raise ORA-01426. Whole values below 9e15 are stored as INTEGER, so 6.0 comes
// back as 6, while 2.5 stays REAL.
void resultNumber(sqlite3_context* ctx, double d)
{
    if (!std::isfinite(d)) oraError(QStringLiteral("ORA-01426: numeric overflow"));
    if (d == std::trunc(d) && std::fabs(d) < 9.0e15) sqlite3_result_int64(ctx, static_cast<qint64>(d));
    else sqlite3_result_double(ctx, d);
}

// An exact integer is passed through untouched. Only the double case goes through resultNumber's
// overflow check and integer folding.
void resultNum(sqlite3_context* ctx, const Num& n)
{
    if (n.isInt) sqlite3_result_int64(ctx, n.i);
    else resultNumber(ctx, n.d);
}

// An unset NLS_DATE_FORMAT falls back to day/month/year with a 24-hour time.
QString nlsDateFormat(SqliteConn* c)
{
    const QVariant v = c->variables.value(QStringLiteral("NLS_DATE_FORMAT"));
    return v.isValid() ? v.toString() : QStringLiteral("DD/MM/YYYY HH24:MI:SS");
}

// An unset NLS_NUMERIC_CHARACTERS gives the NumericChars defaults: '.' as the decimal and ',' as
// the group character.
ora::NumericChars nlsNumeric(SqliteConn* c)
{
    const QVariant v = c->variables.value(QStringLiteral("NLS_NUMERIC_CHARACTERS"));
    return v.isValid() ? ora::parseNumericChars(v.toString()) : ora::NumericChars{};
}

// The value is upper-cased before the test, so any case of "portuguese" inside NLS_DATE_LANGUAGE
// counts. An unset variable reads as empty and gives false.
bool nlsPortuguese(SqliteConn* c)
{
    const QString lang = c->variables.value(QStringLiteral("NLS_DATE_LANGUAGE")).toString().toUpper();
    return lang.contains(QLatin1String("PORTUGUESE"));
}

// Oracle date arithmetic counts in days. The fraction is rounded to the nearest second: 1.5 days
// adds 129600 s, and 1/24 adds 3600 s.
QDateTime addSeconds(const QDateTime& dt, double days)
{
    const qint64 secs = std::llround(days * 86400.0);
    return dt.addSecs(secs);
}

// Gives a - b in days, positive when a is later. With a 36 hours after b, secsTo gives 129600,
// which yields 1.5.
double daysBetween(const QDateTime& a, const QDateTime& b)
{
    return static_cast<double>(b.secsTo(a)) / 86400.0;
}

// ---- SYSDATE, USER, sequences

void fnSysdate(sqlite3_context* ctx, int, sqlite3_value**)
{
    guarded(ctx, [&] {
        // The value comes from the connection's per-statement clock, so every SYSDATE in one
        // statement agrees. Its text is already in date form and is passed on unchanged.
        const StatementClock& c = connOf(ctx)->sysdate();
        sqlite3_result_text(ctx, c.text.constData(), c.text.size(), SQLITE_TRANSIENT);
    });
}

// An empty user name comes back as NULL through resultText.
void fnUser(sqlite3_context* ctx, int, sqlite3_value**) { resultText(ctx, connOf(ctx)->user); }

void fnNextval(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // The sequence name is the argument's text. Failures in nextval or currval reach SQL as errors
    // through guarded.
    guarded(ctx, [&] { sqlite3_result_int64(ctx, connOf(ctx)->nextval(argText(argv[0]))); });
}

void fnCurrval(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] { sqlite3_result_int64(ctx, connOf(ctx)->currval(argText(argv[0]))); });
}

// The argument's text becomes the error message, so any call fails the statement that makes it.
void fnRaise(sqlite3_context* ctx, int, sqlite3_value** argv) { resultError(ctx, argText(argv[0])); }

// Serves SYS_CONTEXT(namespace, key) with two arguments and USERENV(key) with one, where the
// namespace is taken as USERENV. Both parts are upper-cased, so the match ignores case.
void fnSysContext(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        SqliteConn* c = connOf(ctx);
        const QString ns = argc > 1 ? argText(argv[0]).toUpper() : QStringLiteral("USERENV");
        const QString key = argText(argv[argc > 1 ? 1 : 0]).toUpper();
        // The three user keys answer the connection's user directly instead of reading a variable.
        if (ns == QLatin1String("USERENV")
            && (key == QLatin1String("SESSION_USER") || key == QLatin1String("CURRENT_USER")
                || key == QLatin1String("CURRENT_SCHEMA"))) {
            resultText(ctx, c->user);
            return;
        }
        // Other keys are read from the variables under "NAMESPACE.KEY". For example,
        // SYS_CONTEXT('userenv', 'lang') looks up "USERENV.LANG".
        resultVariant(ctx, c->variables.value(ns + QLatin1Char('.') + key));
    });
}

// ---- operators

void fnConcat(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // Builds the result as UTF-8 bytes. NULL arguments are skipped, so 'a' || NULL gives 'a', and
    // a result that ends up empty is NULL. Floats take canonical text, so 0.5 appends ".5".
    guarded(ctx, [&] {
        QByteArray out;
        for (int i = 0; i < argc; ++i) {
            sqlite3_value* v = argv[i];
            switch (sqlite3_value_type(v)) {
            case SQLITE_NULL: break;
            case SQLITE_INTEGER: out += QByteArray::number(sqlite3_value_int64(v)); break;
            case SQLITE_FLOAT: out += ora::numberText(sqlite3_value_double(v)).toUtf8(); break;
            default: {
                const char* s = reinterpret_cast<const char*>(sqlite3_value_text(v));
                const int len = sqlite3_value_bytes(v);
                // 19 bytes is the length of the 'YYYY-MM-DD HH:MM:SS' date text. Such values are
                // reformatted with the session's NLS settings, which is why ora_concat is
                // registered as non-deterministic.
                if (len == 19 && looksLikeDate(s, len)) {
                    // a date in text context takes the session's date format
                    out += ora::formatDate(textToDate(s, len), nlsDateFormat(connOf(ctx)), nlsPortuguese(connOf(ctx))).toUtf8();
                } else {
                    // Any other text, and blobs, are appended as their raw bytes.
                    out.append(s, len);
                }
            }
            }
        }
        if (out.isEmpty()) sqlite3_result_null(ctx);
        else sqlite3_result_text(ctx, out.constData(), out.size(), SQLITE_TRANSIENT);
    });
}

// A date on either side adds days, so date + 0.5 moves 12 hours forward. Two dates raise
// ORA-00975. Two exact integers add as integers unless the sum overflows; then the double sum goes
// through resultNumber.
void fnAdd(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]) || isNull(argv[1])) {
            sqlite3_result_null(ctx);
            return;
        }
        QDateTime da, db;
        const bool isDa = argDate(argv[0], da), isDb = argDate(argv[1], db);
        if (isDa && isDb) oraError(QStringLiteral("ORA-00975: date + date not allowed"));
        if (isDa) { resultDate(ctx, addSeconds(da, argNumber(argv[1]).value())); return; }
        if (isDb) { resultDate(ctx, addSeconds(db, argNumber(argv[0]).value())); return; }
        const Num a = argNumber(argv[0]), b = argNumber(argv[1]);
        qint64 r;
        if (a.isInt && b.isInt && !__builtin_add_overflow(a.i, b.i, &r)) sqlite3_result_int64(ctx, r);
        else resultNumber(ctx, a.value() + b.value());
    });
}

// date - date gives a fractional day count, and date - number moves the date back. number - date
// raises ORA-00932. Integer subtraction falls back to doubles on overflow, as in fnAdd.
void fnSub(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]) || isNull(argv[1])) {
            sqlite3_result_null(ctx);
            return;
        }
        QDateTime da, db;
        const bool isDa = argDate(argv[0], da), isDb = argDate(argv[1], db);
        if (isDa && isDb) { resultNumber(ctx, daysBetween(da, db)); return; }
        if (isDa) { resultDate(ctx, addSeconds(da, -argNumber(argv[1]).value())); return; }
        if (isDb) oraError(QStringLiteral("ORA-00932: inconsistent datatypes: expected NUMBER got DATE"));
        const Num a = argNumber(argv[0]), b = argNumber(argv[1]);
        qint64 r;
        if (a.isInt && b.isInt && !__builtin_sub_overflow(a.i, b.i, &r)) sqlite3_result_int64(ctx, r);
        else resultNumber(ctx, a.value() - b.value());
    });
}

// The zero test uses value(), so both 0 and 0.0 raise ORA-01476. Exact integer division stays
// integer (6/3 gives 2), while 7/2 goes through doubles to 3.5. A divisor of -1 takes the double
// path, which keeps the minimum int64 divided by -1 from overflowing.
void fnDiv(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]) || isNull(argv[1])) {
            sqlite3_result_null(ctx);
            return;
        }
        const Num a = argNumber(argv[0]), b = argNumber(argv[1]);
        if (b.value() == 0) oraError(QStringLiteral("ORA-01476: divisor is equal to zero"));
        if (a.isInt && b.isInt && b.i != -1 && a.i % b.i == 0) {
            sqlite3_result_int64(ctx, a.i / b.i);
            return;
        }
        resultNumber(ctx, a.value() / b.value());
    });
}

// ---- conversions

void fnToChar(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // The steps run in this order: a NULL value or format gives NULL; then date-shaped text goes
    // through formatDate; then a lone value takes its canonical text; then number formatting. Text
    // that is not date-shaped must parse as a number before formatNumber, or it raises ORA-01722.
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
            // A third argument replaces the session language, so 'NLS_DATE_LANGUAGE=PORTUGUESE' or
            // any text containing that word, in any case, gives Portuguese names.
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
            if (!ora::parseNumber(s, {}, {}, d)) oraError(QStringLiteral("ORA-01722: invalid number ('%1')").arg(s.left(40)));
            ora::NumericChars nls = nlsNumeric(c);
            if (argc > 2) nls = ora::parseNumericChars(argText(argv[2]), nls);
            resultText(ctx, ora::formatNumber(d, argText(argv[1]), nls));
            return;
        }
        ora::NumericChars nls = nlsNumeric(c);
        // A NULL third argument keeps the session's numeric characters; otherwise
        // parseNumericChars reads it, with the session's characters as the fallback.
        if (argc > 2 && !isNull(argv[2])) nls = ora::parseNumericChars(argText(argv[2]), nls);
        resultText(ctx, ora::formatNumber(argNumber(x).value(), argText(argv[1]), nls));
    });
}

void fnToDate(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // Date-shaped text is returned as it is. With a format, that format is used, and the statement
    // clock gives the default year and month. Without one, the session format and then four fixed
    // shapes are tried in order, and the first that parses wins.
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
        if (argc > 1) {
            resultDate(ctx, ora::parseDate(text, argText(argv[1]), c->sysdate().dateTime, pt));
            return;
        }
        // no format: the session's format, then the usual shapes
        try {
            // parseDate reports a mismatch by throwing EDatabaseError. Catching it here lets the
            // next shape be tried, while other exception types still reach guarded.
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
        // Reached only after the session format and all four fallback shapes have failed.
        oraError(QStringLiteral("ORA-01861: literal does not match format string ('%1')").arg(text.left(40)));
    });
}

void fnToNumber(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // Numbers are returned as they came. Text is parsed and then passed through resultNumber, so
    // "3.0" becomes the integer 3.
    guarded(ctx, [&] {
        sqlite3_value* x = argv[0];
        if (isNull(x)) {
            sqlite3_result_null(ctx);
            return;
        }
        const int type = sqlite3_value_type(x);
        if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
            sqlite3_result_value(ctx, x);
            return;
        }
        const QString s = argText(x);
        ora::NumericChars nls = nlsNumeric(connOf(ctx));
        if (argc > 2 && !isNull(argv[2])) nls = ora::parseNumericChars(argText(argv[2]), nls);
        double d = 0;
        const QString fmt = argc > 1 ? argText(argv[1]) : QString();
        // Without a format, parsing uses the default NumericChars ('.' decimal), whatever the
        // session sets. The session and third-argument characters apply only when a format is
        // given.
        if (!ora::parseNumber(s, fmt, fmt.isEmpty() ? ora::NumericChars{} : nls, d))
            oraError(QStringLiteral("ORA-01722: invalid number ('%1')").arg(s.left(40)));
        resultNumber(ctx, d);
    });
}

// ---- dates

QDateTime truncDate(const QDateTime& dt, const QString& fmtIn)
{
    // The unit is upper-cased and trimmed. An empty unit, DD, DDD and J all cut to midnight.
    const QString f = fmtIn.toUpper().trimmed();
    const QDate d = dt.date();
    if (f.isEmpty() || f == QLatin1String("DD") || f == QLatin1String("DDD") || f == QLatin1String("J"))
        return QDateTime(d, QTime(0, 0));
    if (f == QLatin1String("MM") || f == QLatin1String("MON") || f == QLatin1String("MONTH") || f == QLatin1String("RM"))
        return QDateTime(QDate(d.year(), d.month(), 1), QTime(0, 0));
    if (f == QLatin1String("YYYY") || f == QLatin1String("YEAR") || f == QLatin1String("YYY") || f == QLatin1String("YY")
        || f == QLatin1String("Y") || f == QLatin1String("RRRR") || f == QLatin1String("RR") || f == QLatin1String("SYYYY"))
        return QDateTime(QDate(d.year(), 1, 1), QTime(0, 0));
    // Maps the month to the first month of its quarter. August (8) gives (8 - 1) / 3 * 3 + 1 = 7,
    // which is July.
    if (f == QLatin1String("Q")) return QDateTime(QDate(d.year(), (d.month() - 1) / 3 * 3 + 1, 1), QTime(0, 0));
    if (f == QLatin1String("HH") || f == QLatin1String("HH24") || f == QLatin1String("HH12"))
        return QDateTime(d, QTime(dt.time().hour(), 0));
    if (f == QLatin1String("MI")) return QDateTime(d, QTime(dt.time().hour(), dt.time().minute()));
    // Qt numbers Monday 1 to Sunday 7, so this steps back to the Monday of the ISO week. A
    // Wednesday moves back 2 days.
    if (f == QLatin1String("IW")) return QDateTime(d.addDays(1 - d.dayOfWeek()), QTime(0, 0));
    // dayOfWeek() % 7 makes Sunday 0, so D, DY and DAY step back to the Sunday that starts the
    // week. A Wednesday moves back 3 days.
    if (f == QLatin1String("D") || f == QLatin1String("DY") || f == QLatin1String("DAY"))
        return QDateTime(d.addDays(-(d.dayOfWeek() % 7)), QTime(0, 0));
    // Any other unit is an error, so both TRUNC and ROUND of a date reject it.
    oraError(QStringLiteral("ORA-01899: bad precision specifier ('%1')").arg(fmtIn));
}

double roundHalfAway(double v, int digits)
{
    // through the decimal text, so that 1.005 rounds as written
    const QString s = QString::number(v, 'g', 15);
    bool ok = false;
    const double exact = s.toDouble(&ok);
    const double p = std::pow(10.0, digits);
    double scaled = (ok ? exact : v) * p;
    // std::round already rounds halves away from zero. The factor 1 + 4ε lifts a product that
    // lands just below .5 through representation error over the half. For example, 1.005 * 100 ≈
    // 100.49999999999999 rounds to 101, so the result is 1.01.
    scaled = std::round(scaled * (1 + 4 * std::numeric_limits<double>::epsilon()));
    return scaled / p;
}

// Dates go to truncDate, with DD as the default unit. For numbers, an exact integer with
// non-negative digits cannot change. Otherwise the value is scaled, truncated and scaled back:
// TRUNC(123.456, 1) gives 1234.56 → 1234 → 123.4, and TRUNC(1234, -2) gives 12.34 → 12 → 1200.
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

// Dates are truncated first and then moved up by one unit at the halfway mark: noon for DD, day 16
// for MM, MON and MONTH, and July for YYYY, YEAR and YY. Other units only truncate. Numbers round
// half away from zero through roundHalfAway.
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
                // t is already the first of its month, so adding a month gives the first of the
                // next month at midnight.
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

// The first argument must be date-shaped text, and the month count is truncated toward zero. Qt's
// addMonths clamps to the target month's last day. In addition, a start on the last day of a month
// always lands on the last day of the target month, so a 30th of April plus one month gives the
// 31st of May. The time of day is kept.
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
        // The time of day is kept; only the day changes to the month's last day.
        resultDate(ctx, QDateTime(QDate(d.year(), d.month(), d.daysInMonth()), dt.time()));
    });
}

// Gives whole months when both dates share a day of the month or both fall on a month's last day.
// Otherwise the day difference, including the time difference, is divided by 31. For example, day
// 15 at 12:00 against day 10 at 00:00 of the previous month gives 1 + 5.5 / 31 ≈ 1.177. The result
// is negative when the first date is earlier.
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
        if (da.day() == db.day() || (lastA && lastB)) {
            resultNumber(ctx, months);
            return;
        }
        const double secsA = a.time().msecsSinceStartOfDay() / 1000.0;
        const double secsB = b.time().msecsSinceStartOfDay() / 1000.0;
        const double frac = ((da.day() - db.day()) + (secsA - secsB) / 86400.0) / 31.0;
        resultNumber(ctx, months + frac);
    });
}

// The first argument is the field name as text, compared exactly in upper case. YEAR, MONTH, DAY,
// HOUR and MINUTE are matched, and any other text gives the seconds. A source that is not
// date-shaped raises ORA-30076.
void fnExtract(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[1])) {
            sqlite3_result_null(ctx);
            return;
        }
        QDateTime dt;
        if (!argDate(argv[1], dt)) oraError(QStringLiteral("ORA-30076: invalid extract field for extract source"));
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

// ---- text

void fnUpper(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // Uses Qt's Unicode case mapping. A NULL argument reads as empty and comes back as NULL.
    guarded(ctx, [&] { resultText(ctx, argText(argv[0]).toUpper()); });
}

void fnLower(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] { resultText(ctx, argText(argv[0]).toLower()); });
}

// A run of letters and digits is a word. Its first character is upper-cased and the rest
// lower-cased, and any other character starts a new word. So "hello WORLD-x2y" becomes "Hello
// World-X2y".
void fnInitcap(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        QString s = argText(argv[0]);
        bool start = true;
        for (QChar& c : s) {
            if (c.isLetterOrNumber()) {
                c = start ? c.toUpper() : c.toLower();
                start = false;
            } else {
                start = true;
            }
        }
        resultText(ctx, s);
    });
}

// Positions count UTF-16 code units, and SUBSTRB shares this function. Position 0 acts as 1, and a
// negative position counts from the end. SUBSTR('abcdef', -3, 2) gives 6 - 3 + 1 = 4 and a length
// of min(3, 2), so "de". A start past either end, or a length below 1, gives NULL.
void fnSubstr(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]) || isNull(argv[1]) || (argc > 2 && isNull(argv[2]))) {
            sqlite3_result_null(ctx);
            return;
        }
        const QString s = argText(argv[0]);
        qint64 pos = argInt(argv[1]);
        const qint64 n = s.size();
        if (pos == 0) pos = 1;
        if (pos < 0) pos = n + pos + 1;
        if (pos < 1 || pos > n) {
            sqlite3_result_null(ctx);
            return;
        }
        qint64 len = n - pos + 1;
        if (argc > 2) {
            const Num l = argNumber(argv[2]);
            const qint64 want = l.isInt ? l.i : static_cast<qint64>(std::trunc(l.d));
            if (want < 1) {
                sqlite3_result_null(ctx);
                return;
            }
            len = std::min(len, want);
        }
        resultText(ctx, s.mid(static_cast<int>(pos - 1), static_cast<int>(len)));
    });
}

// Any NULL argument gives NULL. A start beyond ±(length + 1) returns 0 before the occurrence
// check, so a bad occurrence only raises ORA-01428 for starts in range.
void fnInstr(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        for (int i = 0; i < argc; ++i)
            if (isNull(argv[i])) {
                sqlite3_result_null(ctx);
                return;
            }
        const QString s = argText(argv[0]);
        const QString sub = argText(argv[1]);
        qint64 pos = argc > 2 ? argInt(argv[2]) : 1;
        const qint64 occ = argc > 3 ? argInt(argv[3]) : 1;
        const qint64 len = s.size();
        if (pos > len + 1 || pos < -len - 1) {
            sqlite3_result_int64(ctx, 0);
            return;
        }
        if (occ < 1) oraError(QStringLiteral("ORA-01428: argument '%1' is out of range").arg(occ));
        if (pos == 0) {
            sqlite3_result_int64(ctx, 0);
            return;
        }
        qint64 found = 0;
        if (pos > 0) {
            int from = static_cast<int>(pos - 1);
            // Each later search starts one character after the previous match, so overlapping
            // matches count: INSTR('aaa', 'aa', 1, 2) finds 1 and then 2.
            for (qint64 k = 0; k < occ; ++k) {
                const int at = s.indexOf(sub, from);
                if (at < 0) { found = 0; break; }
                found = at + 1;
                from = at + 1;
            }
        } else {
            // A start of -1 begins the backward search at the last character. INSTR('abcabc',
            // 'bc', -1) searches from index 5, finds index 4 and returns 5.
            int from = static_cast<int>(s.size() + pos);
            for (qint64 k = 0; k < occ; ++k) {
                if (from < 0) { found = 0; break; }
                const int at = s.lastIndexOf(sub, from);
                if (at < 0) { found = 0; break; }
                found = at + 1;
                from = at - 1;
            }
        }
        sqlite3_result_int64(ctx, found);
    });
}

void fnLength(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0])) {
            sqlite3_result_null(ctx);
            return;
        }
        // Counts UTF-16 code units, so a character outside the BMP counts 2. A number is measured
        // by its canonical text: 0.5 is ".5", which has length 2.
        sqlite3_result_int64(ctx, argText(argv[0]).size());
    });
}

void fnLengthb(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0])) {
            sqlite3_result_null(ctx);
            return;
        }
        // Counts UTF-8 bytes, so 'é' counts 2.
        sqlite3_result_int64(ctx, argText(argv[0]).toUtf8().size());
    });
}

// A result longer than n is cut to its first n characters for both LPAD and RPAD. A pad text is
// needed because an empty one would never make fill grow in the loop below, so that case returns
// NULL first.
void padImpl(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool left)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]) || isNull(argv[1]) || (argc > 2 && isNull(argv[2]))) {
            sqlite3_result_null(ctx);
            return;
        }
        const QString s = argText(argv[0]);
        const qint64 n = argInt(argv[1]);
        const QString padText = argc > 2 ? argText(argv[2]) : QStringLiteral(" ");
        if (n < 1 || padText.isEmpty()) {
            sqlite3_result_null(ctx);
            return;
        }
        if (n > 32767) oraError(QStringLiteral("ORA-01489: result of string concatenation is too long"));
        if (s.size() >= n) {
            resultText(ctx, s.left(static_cast<int>(n)));
            return;
        }
        QString fill;
        const int need = static_cast<int>(n - s.size());
        fill.reserve(need);
        while (fill.size() < need) fill += padText;
        fill.truncate(need);
        resultText(ctx, left ? fill + s : s + fill);
    });
}

void fnLpad(sqlite3_context* ctx, int argc, sqlite3_value** argv) { padImpl(ctx, argc, argv, true); }
void fnRpad(sqlite3_context* ctx, int argc, sqlite3_value** argv) { padImpl(ctx, argc, argv, false); }

// Takes characters found in set off either end. If everything is trimmed, the empty result turns
// into NULL in resultText.
QString trimSet(const QString& s, const QString& set, bool leading, bool trailing)
{
    int b = 0, e = s.size();
    if (leading)
        while (b < e && set.contains(s[b])) ++b;
    if (trailing)
        while (e > b && set.contains(s[e - 1])) --e;
    return s.mid(b, e - b);
}

void fnLtrim(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) {
            sqlite3_result_null(ctx);
            return;
        }
        resultText(ctx, trimSet(argText(argv[0]), argc > 1 ? argText(argv[1]) : QStringLiteral(" "), true, false));
    });
}

void fnRtrim(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) {
            sqlite3_result_null(ctx);
            return;
        }
        resultText(ctx, trimSet(argText(argv[0]), argc > 1 ? argText(argv[1]) : QStringLiteral(" "), false, true));
    });
}

// The arguments are (source, mode, character). A mode of "T" trims only trailing characters, "L"
// only leading ones, and any other mode both ends.
void fnTrim(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]) || isNull(argv[2])) {
            sqlite3_result_null(ctx);
            return;
        }
        const QString ch = argText(argv[2]);
        if (ch.size() != 1) oraError(QStringLiteral("ORA-30001: trim set should have only one character"));
        const QString mode = argText(argv[1]);
        resultText(ctx, trimSet(argText(argv[0]), ch, mode != QLatin1String("T"), mode != QLatin1String("L")));
    });
}

void fnReplace(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0])) {
            sqlite3_result_null(ctx);
            return;
        }
        QString s = argText(argv[0]);
        // A NULL search string returns the source unchanged. A missing or NULL replacement reads
        // as empty, so every match is removed.
        if (isNull(argv[1])) {
            resultText(ctx, s);
            return;
        }
        const QString from = argText(argv[1]);
        const QString to = argc > 2 ? argText(argv[2]) : QString();
        resultText(ctx, s.replace(from, to));
    });
}

// Each character is replaced by the character at its position in to. Characters found in from
// beyond to's length are dropped, and for a repeated character the first position in from is used.
// TRANSLATE('abc', 'ab', 'x') gives "xc".
void fnTranslate(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0]) || isNull(argv[1]) || isNull(argv[2])) {
            sqlite3_result_null(ctx);
            return;
        }
        const QString s = argText(argv[0]), from = argText(argv[1]), to = argText(argv[2]);
        QString out;
        out.reserve(s.size());
        for (QChar c : s) {
            const int k = from.indexOf(c);
            if (k < 0) out += c;
            else if (k < to.size()) out += to[k];
        }
        resultText(ctx, out);
    });
}

void fnChr(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0])) {
            sqlite3_result_null(ctx);
            return;
        }
        const qint64 n = argInt(argv[0]);
        // Accepts code points 0 to 0x10FFFF. fromUcs4 writes values above 0xFFFF as a surrogate
        // pair.
        if (n < 0 || n > 0x10FFFF) oraError(QStringLiteral("ORA-01428: argument '%1' is out of range").arg(n));
        const char32_t cp = static_cast<char32_t>(n);
        resultText(ctx, QString::fromUcs4(&cp, 1));
    });
}

void fnAscii(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        if (isNull(argv[0])) {
            sqlite3_result_null(ctx);
            return;
        }
        const QString s = argText(argv[0]);
        // toUcs4 joins surrogate pairs, so the full code point is returned. A number is read
        // through its text, so ASCII(5) gives 53.
        sqlite3_result_int64(ctx, s.isEmpty() ? 0 : static_cast<qint64>(s.toUcs4().value(0)));
    });
}

// ---- numbers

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

void fnSign(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    unaryNumber(ctx, argv, [&](const Num& n) {
        const double v = n.value();
        sqlite3_result_int64(ctx, v > 0 ? 1 : (v < 0 ? -1 : 0));
    });
}

// An exact integer is already its own ceiling or floor, so it is returned unchanged.
void fnCeil(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    unaryNumber(ctx, argv, [&](const Num& n) {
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
        if (n.value() < 0) oraError(QStringLiteral("ORA-01428: argument '%1' is out of range").arg(n.value()));
        resultNumber(ctx, std::sqrt(n.value()));
    });
}

void fnExp(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // Overflow, such as EXP(1000), gives infinity, which resultNumber turns into ORA-01426.
    unaryNumber(ctx, argv, [&](const Num& n) { resultNumber(ctx, std::exp(n.value())); });
}

void fnLn(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    unaryNumber(ctx, argv, [&](const Num& n) {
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
        const double b = argNumber(argv[0]).value(), x = argNumber(argv[1]).value();
        // The base is the first argument. A base of 1 is rejected because log(1) = 0 would be the
        // divisor.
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
        // A divisor of 0 returns the dividend unchanged instead of raising an error.
        if (b.value() == 0) {
            resultNum(ctx, a);
            return;
        }
        // The C++ % operator takes the dividend's sign, so MOD(-7, 3) gives -1. A divisor of -1
        // takes the double path, which avoids the overflowing minimum int64 % -1.
        if (a.isInt && b.isInt && b.i != -1) {
            sqlite3_result_int64(ctx, a.i % b.i);
            return;
        }
        // Truncated division keeps the dividend's sign: MOD(7.5, 2) = 7.5 - 2 * 3 = 1.5.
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
        // std::remainder rounds the quotient to the nearest integer, with ties to even.
        // REMAINDER(7, 2) is 7 - 2 * 4 = -1, where MOD gives 1.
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
        // A negative base with a fractional exponent has no real result, so it raises ORA-01428.
        // Overflow reaches ORA-01426 through resultNumber.
        if (a < 0 && b != std::trunc(b)) oraError(QStringLiteral("ORA-01428: argument is out of range"));
        resultNumber(ctx, std::pow(a, b));
    });
}

// Any NULL gives NULL. The first argument's type decides the comparison: numeric when it is
// INTEGER or FLOAT, in which case the others must parse as numbers; otherwise text, compared by
// UTF-16 code units. GREATEST(2, '10') gives 10, but GREATEST('2', 10) gives '2'. Strict
// comparisons make ties keep the earliest argument.
void extremum(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool greatest)
{
    guarded(ctx, [&] {
        for (int i = 0; i < argc; ++i)
            if (isNull(argv[i])) {
                sqlite3_result_null(ctx);
                return;
            }
        const int t0 = sqlite3_value_type(argv[0]);
        int best = 0;
        if (t0 == SQLITE_INTEGER || t0 == SQLITE_FLOAT) {
            double bv = argNumber(argv[0]).value();
            for (int i = 1; i < argc; ++i) {
                const double v = argNumber(argv[i]).value();
                if (greatest ? v > bv : v < bv) {
                    bv = v;
                    best = i;
                }
            }
            // Reads the winner again so that an integer argument comes back exact.
            resultNum(ctx, argNumber(argv[best]));
            return;
        }
        QString bs = argText(argv[0]);
        for (int i = 1; i < argc; ++i) {
            const QString s = argText(argv[i]);
            if (greatest ? s > bs : s < bs) {
                bs = s;
                best = i;
            }
        }
        resultText(ctx, bs);
    });
}

void fnGreatest(sqlite3_context* ctx, int argc, sqlite3_value** argv) { extremum(ctx, argc, argv, true); }
void fnLeast(sqlite3_context* ctx, int argc, sqlite3_value** argv) { extremum(ctx, argc, argv, false); }

// ---- extensions

struct ExtFn {
    // The registration owns this record, and destroyExtFn frees it.
    SqliteConn* conn;
    // Points into the container returned by the extensions' functions(), which must stay unchanged
    // while the registration lives.
    const FunctionDef* def;
    QString name;
};

// The user data here is an ExtFn, not a SqliteConn. Arguments are converted by valueToVariant, so
// date-shaped text arrives as QDateTime. The function runs with the connection's session, and its
// QVariant result goes out through resultVariant.
void fnExtension(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    auto* e = static_cast<ExtFn*>(sqlite3_user_data(ctx));
    guarded(ctx, [&] {
        std::vector<QVariant> args;
        args.reserve(argc);
        for (int i = 0; i < argc; ++i) args.push_back(valueToVariant(argv[i]));
        resultVariant(ctx, e->def->fn(e->conn->session, args));
    });
}

// SQLite calls this when the function is replaced or the connection closes.
void destroyExtFn(void* p) { delete static_cast<ExtFn*>(p); }

using Fn = void (*)(sqlite3_context*, int, sqlite3_value**);

// SQLITE_DETERMINISTIC lets SQLite evaluate a call with constant arguments only once. The default
// of true suits the pure functions; functions that read the session must pass false. A failed
// registration throws with the function's name.
void reg(sqlite3* db, const char* name, int argc, Fn fn, SqliteConn* conn, bool deterministic = true)
{
    const int flags = SQLITE_UTF8 | (deterministic ? SQLITE_DETERMINISTIC : 0);
    const int rc = sqlite3_create_function_v2(db, name, argc, flags, conn, fn, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) throw EDatabaseError(QStringLiteral("Cannot register SQL function %1").arg(QLatin1String(name)));
}

}  // namespace

// INTEGER becomes qint64, FLOAT becomes double, BLOB becomes QByteArray, and NULL becomes an
// invalid QVariant. TEXT in date form that converts to a valid date becomes QDateTime; any other
// text becomes QString.
QVariant valueToVariant(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return QVariant::fromValue<qint64>(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return QVariant(sqlite3_value_double(v));
    case SQLITE_TEXT: {
        const char* s = reinterpret_cast<const char*>(sqlite3_value_text(v));
        const int len = sqlite3_value_bytes(v);
        if (looksLikeDate(s, len)) {
            QDateTime dt = textToDate(s, len);
            if (dt.isValid()) return dt;
        }
        return QString::fromUtf8(s, len);
    }
    case SQLITE_BLOB: {
        const void* b = sqlite3_value_blob(v);
        return QByteArray(static_cast<const char*>(b), sqlite3_value_bytes(v));
    }
    default: return {};
    }
}

// Text goes through resultText, so an empty QString becomes NULL. A bool is stored as 1 or 0,
// every integer type as int64, and a QDate as midnight of that day. Types not listed are stored as
// the text from valueToString.
void resultVariant(sqlite3_context* ctx, const QVariant& v)
{
    if (data::isNull(v)) {
        sqlite3_result_null(ctx);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::QString: resultText(ctx, v.toString()); return;
    case QMetaType::Bool: sqlite3_result_int(ctx, v.toBool() ? 1 : 0); return;
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Char: case QMetaType::SChar:
    case QMetaType::UChar: case QMetaType::Long: case QMetaType::ULong:
        sqlite3_result_int64(ctx, v.toLongLong());
        return;
    case QMetaType::Double: case QMetaType::Float: sqlite3_result_double(ctx, v.toDouble()); return;
    case QMetaType::QDateTime: resultDate(ctx, v.toDateTime()); return;
    case QMetaType::QDate: resultDate(ctx, QDateTime(v.toDate(), QTime(0, 0))); return;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        sqlite3_result_blob(ctx, b.constData(), b.size(), SQLITE_TRANSIENT);
        return;
    }
    default: resultText(ctx, data::valueToString(v)); return;
    }
}

void registerOraFunctions(sqlite3* db, SqliteConn* conn)
{
    // Functions that read the session (clock, user, sequences, NLS settings)
    // are not deterministic for SQLite.
    reg(db, "ora_sysdate", 0, fnSysdate, conn, false);
    reg(db, "ora_user", 0, fnUser, conn, false);
    reg(db, "ora_nextval", 1, fnNextval, conn, false);
    reg(db, "ora_currval", 1, fnCurrval, conn, false);
    reg(db, "ora_raise", 1, fnRaise, conn, false);
    reg(db, "ora_sys_context", 2, fnSysContext, conn, false);
    // USERENV(key) reuses fnSysContext. With one argument it takes USERENV as the namespace.
    reg(db, "ora_userenv", 1, fnSysContext, conn, false);
    reg(db, "ora_concat", -1, fnConcat, conn, false);
    reg(db, "ora_add", 2, fnAdd, conn);
    reg(db, "ora_sub", 2, fnSub, conn);
    reg(db, "ora_div", 2, fnDiv, conn);
    // SQLite matches a registration by exact argument count, or -1 for any count, so each optional
    // argument needs one registration per count. The names must match the sqlName column of the
    // function table.
    for (int n = 1; n <= 3; ++n) {
        reg(db, "ora_to_char", n, fnToChar, conn, false);
        reg(db, "ora_to_date", n, fnToDate, conn, false);
        reg(db, "ora_to_number", n, fnToNumber, conn, false);
    }
    for (int n = 1; n <= 2; ++n) {
        reg(db, "ora_trunc", n, fnTrunc, conn);
        reg(db, "ora_round", n, fnRound, conn);
        reg(db, "ora_ltrim", n, fnLtrim, conn);
        reg(db, "ora_rtrim", n, fnRtrim, conn);
    }
    reg(db, "ora_add_months", 2, fnAddMonths, conn);
    reg(db, "ora_last_day", 1, fnLastDay, conn);
    reg(db, "ora_months_between", 2, fnMonthsBetween, conn);
    reg(db, "ora_extract", 2, fnExtract, conn);
    reg(db, "ora_upper", 1, fnUpper, conn);
    reg(db, "ora_lower", 1, fnLower, conn);
    reg(db, "ora_initcap", 1, fnInitcap, conn);
    reg(db, "ora_substr", 2, fnSubstr, conn);
    reg(db, "ora_substr", 3, fnSubstr, conn);
    for (int n = 2; n <= 4; ++n) reg(db, "ora_instr", n, fnInstr, conn);
    reg(db, "ora_length", 1, fnLength, conn);
    reg(db, "ora_lengthb", 1, fnLengthb, conn);
    for (int n = 2; n <= 3; ++n) {
        reg(db, "ora_lpad", n, fnLpad, conn);
        reg(db, "ora_rpad", n, fnRpad, conn);
        reg(db, "ora_replace", n, fnReplace, conn);
    }
    reg(db, "ora_trim", 3, fnTrim, conn);
    reg(db, "ora_translate", 3, fnTranslate, conn);
    reg(db, "ora_chr", 1, fnChr, conn);
    reg(db, "ora_ascii", 1, fnAscii, conn);
    reg(db, "ora_sign", 1, fnSign, conn);
    reg(db, "ora_ceil", 1, fnCeil, conn);
    reg(db, "ora_floor", 1, fnFloor, conn);
    reg(db, "ora_sqrt", 1, fnSqrt, conn);
    reg(db, "ora_exp", 1, fnExp, conn);
    reg(db, "ora_ln", 1, fnLn, conn);
    reg(db, "ora_log", 2, fnLog, conn);
    reg(db, "ora_mod", 2, fnMod, conn);
    reg(db, "ora_remainder", 2, fnRemainder, conn);
    reg(db, "ora_power", 2, fnPower, conn);
    reg(db, "ora_greatest", -1, fnGreatest, conn);
    reg(db, "ora_least", -1, fnLeast, conn);
}

// Does nothing when the connection has no extensions. The SQL name is upper-cased, and the
// argument count and determinism come from each definition.
void registerExtensionFunctions(sqlite3* db, SqliteConn* conn)
{
    if (!conn->extensions) return;
    const auto& fns = conn->extensions->functions();
    for (auto it = fns.cbegin(); it != fns.cend(); ++it) {
        // One record per function, handed to SQLite with destroyExtFn as its destructor.
        auto* e = new ExtFn{conn, &it.value(), it.key()};
        const QByteArray name = extensionFunctionName(it.key()).toUpper().toUtf8();
        const int flags = SQLITE_UTF8 | (it.value().deterministic ? SQLITE_DETERMINISTIC : 0);
        const int rc = sqlite3_create_function_v2(db, name.constData(), it.value().argCount, flags, e, fnExtension,
                                                  nullptr, nullptr, destroyExtFn);
        if (rc != SQLITE_OK) throw EDatabaseError(QStringLiteral("Cannot register SQL function %1").arg(it.key()));
    }
}

}  // namespace arven::sql
