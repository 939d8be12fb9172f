#pragma once
// The SQL functions the translated text calls (ora_*), implementing Oracle's
// semantics at run time, and the wrappers of registered extension functions.
// Registered on every SQLite connection the driver opens.
#include <QVariant>

struct sqlite3;
struct sqlite3_value;
struct sqlite3_context;

namespace arven::sql {

class SqliteConn;

void registerOraFunctions(sqlite3* db, SqliteConn* conn);
void registerExtensionFunctions(sqlite3* db, SqliteConn* conn);

// Conversions between SQLite values and QVariant (dates as date texts).
QVariant valueToVariant(sqlite3_value* v);
void resultVariant(sqlite3_context* ctx, const QVariant& v);

}  // namespace arven::sql
