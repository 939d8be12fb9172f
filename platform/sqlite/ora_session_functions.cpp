// SQL functions that read the session: SYSDATE (fixed per statement), USER,
// sequence NEXTVAL / CURRVAL, SYS_CONTEXT / USERENV, and ora_raise, which
// fails the statement with its text (RAISE_APPLICATION_ERROR in triggers).
#include "platform/sqlite/ora_function_impls.h"

#include "platform/sqlite/ora_function_support.h"
#include "platform/sqlite/sqlite_conn.h"

namespace arven::sql::orafn {

void fnSysdate(sqlite3_context* ctx, int, sqlite3_value**)
{
    guarded(ctx, [&] {
        // The clock text belongs to the connection, so SQLite is told to copy it
        // (SQLITE_TRANSIENT).
        const StatementClock& c = connOf(ctx)->sysdate();
        sqlite3_result_text(ctx, c.text.constData(), c.text.size(), SQLITE_TRANSIENT);
    });
}

// This call is not guarded; an empty user name comes back as null through resultText.
void fnUser(sqlite3_context* ctx, int, sqlite3_value**) { resultText(ctx, connOf(ctx)->user); }

void fnNextval(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // The sequence name is passed as text; an error thrown by the connection becomes the
    // statement's error.
    guarded(ctx, [&] { sqlite3_result_int64(ctx, connOf(ctx)->nextval(argText(argv[0]))); });
}

void fnCurrval(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, [&] { sqlite3_result_int64(ctx, connOf(ctx)->currval(argText(argv[0]))); });
}

// A null argument gives an empty error message.
void fnRaise(sqlite3_context* ctx, int, sqlite3_value** argv) { resultError(ctx, argText(argv[0])); }

void fnSysContext(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, [&] {
        SqliteConn* c = connOf(ctx);
        // With a single argument, that argument is the key and the namespace is USERENV.
        const QString ns = argc > 1 ? argText(argv[0]).toUpper() : QStringLiteral("USERENV");
        const QString key = argText(argv[argc > 1 ? 1 : 0]).toUpper();
        // The user-name keys are answered from the connection's user rather than from its
        // variables.
        if (ns == QLatin1String("USERENV")
            && (key == QLatin1String("SESSION_USER") || key == QLatin1String("CURRENT_USER")
                || key == QLatin1String("CURRENT_SCHEMA"))) {
            resultText(ctx, c->user);
            return;
        }
        // Any other key is looked up in the connection's variables as "NAMESPACE.KEY", both parts
        // upper-cased.
        resultVariant(ctx, c->variables.value(ns + QLatin1Char('.') + key));
    });
}

}  // namespace arven::sql::orafn
