#pragma once
// The one table of SQL functions the translated text calls, the same on
// every engine. The emitter reads it to check an Oracle call's argument
// count and to name the SQL function it calls; each driver provides those
// functions on its connections (the SQLite driver registers its
// implementations by name, platform/sqlite/ora_functions.cpp; PostgreSQL
// has them on the server, platform/pg/pg_runtime.cpp). Adding a function is
// a row here and its implementation in each driver.
#include <QString>

#include <span>

namespace arven::sql {

// The static type of a call's result, for the emitter's typing of + and -.
enum class OraResult { Number, Text, Date, FirstArg };

struct OraFunction {
    const char* oracleName;  // called by this name in Oracle text; nullptr: only by the translator's rewrites
    const char* sqlName;     // the function the translated text calls
    int minArgs;
    int maxArgs;  // -1: any number
    OraResult result;
    // The engine's own function (abs, nullif): no driver provides it.
    bool engineOwn;
    // Reads the session (clock, user, sequences, NLS settings): an engine
    // must not treat it as deterministic.
    bool readsSession;
};

std::span<const OraFunction> oraFunctionTable();

// The row for an Oracle function name (upper case), or nullptr.
const OraFunction* findOraFunction(const QString& upperName);

}  // namespace arven::sql
