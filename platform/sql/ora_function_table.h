#pragma once
// Internal: the one table of SQL functions the translated text calls. The
// emitter reads it to check an Oracle call's argument count and to name its
// SQLite function; the driver reads it to register those functions on each
// connection. Adding a function is a row here (and its implementation).
#include <QString>

#include <span>

struct sqlite3_context;
struct sqlite3_value;

namespace arven::sql {

// The static type of a call's result, for the emitter's typing of + and -.
enum class OraResult { Number, Text, Date, FirstArg };

struct OraFunction {
    const char* oracleName;  // called by this name in Oracle text; nullptr: only by the translator's rewrites
    const char* sqliteName;
    int minArgs;
    int maxArgs;  // -1: any number
    OraResult result;
    // nullptr: SQLite's own function, nothing to register.
    void (*impl)(sqlite3_context*, int, sqlite3_value**);
    // Reads the session (clock, user, sequences, NLS settings): SQLite must
    // not treat it as deterministic.
    bool readsSession;
};

std::span<const OraFunction> oraFunctionTable();

// The row for an Oracle function name (upper case), or nullptr.
const OraFunction* findOraFunction(const QString& upperName);

}  // namespace arven::sql
