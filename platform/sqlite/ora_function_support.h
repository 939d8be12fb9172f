#pragma once
// Internal: what every ora_* SQL function shares: reading arguments with
// Oracle's implicit conversions, setting results (empty text is null, whole
// numbers as integers), the session's NLS settings, and turning exceptions
// into SQLite errors.
#include "platform/data/errors.h"
#include "platform/sql/ora_format.h"
#include "platform/sqlite/ora_functions.h"
#include "platform/sqlite/sqlite_conn.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QString>

namespace arven::sql::orafn {

inline SqliteConn* connOf(sqlite3_context* ctx) { return static_cast<SqliteConn*>(sqlite3_user_data(ctx)); }

void resultError(sqlite3_context* ctx, const QString& msg);

// Runs f, turning any exception into the statement's error.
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

[[noreturn]] void oraError(const QString& msg);

// ---- reading arguments
inline bool isNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }
bool argDate(sqlite3_value* v, QDateTime& out);  // false unless a date text
QString argText(sqlite3_value* v);

// A number argument: integers stay integers; numeric text converts (ORA-01722 otherwise).
struct Num {
    bool isInt = false;
    qint64 i = 0;
    double d = 0;
    double value() const { return isInt ? static_cast<double>(i) : d; }
};
Num argNumber(sqlite3_value* v);
qint64 argInt(sqlite3_value* v);

// ---- results
void resultText(sqlite3_context* ctx, const QString& s);
void resultDate(sqlite3_context* ctx, const QDateTime& dt);
void resultNumber(sqlite3_context* ctx, double d);  // ORA-01426 when not finite
void resultNum(sqlite3_context* ctx, const Num& n);

// ---- the session's settings
QString nlsDateFormat(SqliteConn* c);
ora::NumericChars nlsNumeric(SqliteConn* c);
bool nlsPortuguese(SqliteConn* c);

// ---- date arithmetic in days
QDateTime addSeconds(const QDateTime& dt, double days);
double daysBetween(const QDateTime& a, const QDateTime& b);

}  // namespace arven::sql::orafn
