#pragma once
// The Oracle-dialect translator, callable without a database:
// translate(text, catalog, target) returns the statements of the target
// engine (SQLite or PostgreSQL) that do what the Oracle text does, or raises
// EDatabaseError naming what it could not translate (never a wrong statement).
//
// The SQLite conventions follow; where PostgreSQL differs, tr_postgres.cpp
// says how (binds $N, real schemas, native sequences, SYSDATE as a bind).
//
// Conventions of the translated text (the driver relies on them):
// - bind markers become ?N, N-1 indexing Translation::params;
// - schema-qualified names become one quoted SQLite name "SCHEMA.NAME";
// - unquoted identifiers become quoted upper-case identifiers;
// - Oracle semantics that SQLite lacks are calls of the ora_* functions
//   each driver provides (platform/sql/ora_function_table.h);
// - registered extension functions are called by their mangled name
//   (extensionFunctionName()).
#include "platform/sql/extensions.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace arven::sql {

// The schemas of the suite (ARVEN, ARVEN_PEC, ...).
bool isKnownSchema(const QString& upperName);

// The engine a translation is for.
enum class Target { Sqlite, Postgres };

// The bind name under which the PostgreSQL driver passes the server clock of
// a statement (SYSDATE); no Oracle bind can have this name.
inline constexpr const char* kSysdateBind = "ORA$SYSDATE";

// What the translator knows of the database it translates for.
class Catalog {
public:
    virtual ~Catalog() = default;
    // Upper-case name: one of the known schemas or a schema the database has.
    virtual bool isSchema(const QString& upperName) const { return isKnownSchema(upperName); }
    // Upper-case dotted name ("ARVEN.CLAUSULA_IN"): a global temporary table.
    // Only PostgreSQL asks: there each session's copy lives in its own schema.
    virtual bool isTemporaryTable(const QString& upperName) const
    {
        Q_UNUSED(upperName);
        return false;
    }
    // A registered extension function by its full upper-case dotted name.
    virtual const FunctionDef* function(const QString& upperName) const
    {
        Q_UNUSED(upperName);
        return nullptr;
    }
};

// A catalog that knows the suite's schemas and nothing else.
const Catalog& defaultCatalog();

// The SQLite name under which an extension function is registered.
QString extensionFunctionName(const QString& upperName);

// Static type of an expression, as far as the translator can tell.
enum class ValueType { Unknown, Number, Text, Date };

enum class StatementKind {
    Query,     // returns rows
    Dml,       // INSERT, UPDATE, DELETE
    Ddl,       // CREATE, DROP, ALTER, TRUNCATE: the driver reloads its catalog afterwards
    Command,   // not SQL: handed to the extensions' command handlers (SET ROLE ...)
    Commit,
    Rollback,
};

struct Translation {
    StatementKind kind = StatementKind::Query;
    // The SQLite statements, run in order; a query's rows come from the last.
    QStringList sql;
    // Bind names in slot order: ?N binds params[N-1]. Names keep their spelling.
    QStringList params;
    // Inferred types of result columns that are expressions, by column name.
    QHash<QString, ValueType> columnTypes;
    // The statement calls NEXTVAL (the driver then takes the write lock first).
    bool usesSequence = false;
    // The sequences it names (upper-case dotted names), for the driver's messages.
    QStringList sequences;
};

Translation translate(const QString& oracleText, const Catalog& catalog = defaultCatalog(),
                      Target target = Target::Sqlite);

}  // namespace arven::sql
