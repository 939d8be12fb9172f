#pragma once
// Internal: the SQL functions a PostgreSQL database needs for the translated
// statements (the ora_* functions with Oracle's semantics, under the same
// names the embedded engine registers) and the registry of global temporary
// tables. Installed once per database, at the first connection that finds
// them missing or older.
namespace arven::pg {

class PgConn;

void installRuntime(PgConn& conn);

}  // namespace arven::pg
