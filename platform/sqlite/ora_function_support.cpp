// The shared part of the ora_* SQL functions (ora_function_support.h).
#include "platform/sqlite/ora_function_support.h"

#include <cmath>

namespace arven::sql::orafn {

void resultError(sqlite3_context* ctx, const QString& msg)
{
    // The message goes to SQLite as UTF-8 with its byte length, so it does not depend on a
    // terminating zero.
    const QByteArray m = msg.toUtf8();
    sqlite3_result_error(ctx, m.constData(), m.size());
}

// The exception unwinds to guarded, which turns its message into the statement's error.
[[noreturn]] void oraError(const QString& msg) { throw EDatabaseError(msg); }

// ---- reading arguments

bool argDate(sqlite3_value* v, QDateTime& out)
{
    if (sqlite3_value_type(v) != SQLITE_TEXT) return false;
    const char* s = reinterpret_cast<const char*>(sqlite3_value_text(v));
    const int len = sqlite3_value_bytes(v);
    // Only text shaped like a date counts, so numbers are never read as dates.
    if (!looksLikeDate(s, len)) return false;
    out = textToDate(s, len);
    return out.isValid();
}

QString argText(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return {};
    // Numbers read as text are formatted with ora::numberText, so they print the same way the
    // other ora_* functions print them.
    case SQLITE_INTEGER: return ora::numberText(static_cast<qint64>(sqlite3_value_int64(v)));
    case SQLITE_FLOAT: return ora::numberText(sqlite3_value_double(v));
    default: {
        const void* p = sqlite3_value_text16(v);
        const int bytes = sqlite3_value_bytes16(v);
        // Text and blobs are read as UTF-16, and the byte count halved gives the number of QChar
        // units.
        return QString(reinterpret_cast<const QChar*>(p), bytes / 2);
    }
    }
}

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
        // Only the first 40 characters of the bad text go into the message, which keeps the error
        // short.
        if (!ora::parseNumber(s, {}, {}, d)) oraError(QStringLiteral("ORA-01722: invalid number ('%1')").arg(s.left(40)));
        const double t = std::trunc(d);
        // Text is an integer only when it has no '.' or exponent and is whole below 9e15: "42"
        // gives isInt with i 42, while "42.0" and "4e1" stay doubles.
        if (t == d && std::fabs(d) < 9e15 && !s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
            n.isInt = true;
            n.i = static_cast<qint64>(d);
        }
        n.d = d;
        return n;
    }
    }
}

qint64 argInt(sqlite3_value* v)
{
    const Num n = argNumber(v);
    // A decimal is truncated toward zero: 2.7 gives 2 and -2.7 gives -2.
    return n.isInt ? n.i : static_cast<qint64>(std::trunc(n.d));
}

// ---- results

void resultText(sqlite3_context* ctx, const QString& s)
{
    // An empty result becomes null, matching Oracle's rule that '' is null.
    if (s.isEmpty()) sqlite3_result_null(ctx);
    else sqlite3_result_text16(ctx, s.utf16(), static_cast<int>(s.size() * 2), SQLITE_TRANSIENT);
}

void resultDate(sqlite3_context* ctx, const QDateTime& dt)
{
    if (!dt.isValid()) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray t = dateToText(dt);
    sqlite3_result_text(ctx, t.constData(), t.size(), SQLITE_TRANSIENT);
}

void resultNumber(sqlite3_context* ctx, double d)
{
    if (!std::isfinite(d)) oraError(QStringLiteral("ORA-01426: numeric overflow"));
    // Whole values below 9e15 are exactly representable in a double, so 3.0 is stored as the
    // integer 3 while 2.5 stays a double.
    if (d == std::trunc(d) && std::fabs(d) < 9.0e15) sqlite3_result_int64(ctx, static_cast<qint64>(d));
    else sqlite3_result_double(ctx, d);
}

void resultNum(sqlite3_context* ctx, const Num& n)
{
    if (n.isInt) sqlite3_result_int64(ctx, n.i);
    else resultNumber(ctx, n.d);
}

QString nlsDateFormat(SqliteConn* c)
{
    const QVariant v = c->variables.value(QStringLiteral("NLS_DATE_FORMAT"));
    // Without a session setting the default format is 'DD/MM/YYYY HH24:MI:SS'.
    return v.isValid() ? v.toString() : QStringLiteral("DD/MM/YYYY HH24:MI:SS");
}

ora::NumericChars nlsNumeric(SqliteConn* c)
{
    const QVariant v = c->variables.value(QStringLiteral("NLS_NUMERIC_CHARACTERS"));
    return v.isValid() ? ora::parseNumericChars(v.toString()) : ora::NumericChars{};
}

bool nlsPortuguese(SqliteConn* c)
{
    // A substring match on the upper-cased setting; when the variable is unset nothing matches and
    // the result is false.
    const QString lang = c->variables.value(QStringLiteral("NLS_DATE_LANGUAGE")).toString().toUpper();
    return lang.contains(QLatin1String("PORTUGUESE"));
}

QDateTime addSeconds(const QDateTime& dt, double days)
{
    // Days are rounded to whole seconds: 1.5 days gives 129600 seconds.
    const qint64 secs = std::llround(days * 86400.0);
    return dt.addSecs(secs);
}

double daysBetween(const QDateTime& a, const QDateTime& b)
{
    // Gives a minus b in days: when a is 12 hours after b the result is 0.5.
    return static_cast<double>(b.secsTo(a)) / 86400.0;
}

}  // namespace arven::sql::orafn
