#pragma once
// Internal: the SQL functions a PostgreSQL database needs for the translated
// statements (the ora_* functions with Oracle's semantics, under the same
// names the embedded engine registers) and the registry of global temporary
// tables. Installed by the plant's creator or an administrator (a connection
// without a login) when missing or older; a station's login may not change
// them, and a station that finds them missing or older is refused with a
// message telling to upgrade the plant's server functions.
namespace arven::pg {

class PgConn;

void installRuntime(PgConn& conn, bool mayInstall);

}  // namespace arven::pg
