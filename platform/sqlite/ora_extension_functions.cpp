// The SQL functions of the extensions registered by the server layer: each
// becomes a SQLite function named by extensionFunctionName() whose
// arguments and result pass through QVariant.
#include "platform/sqlite/ora_functions.h"

#include "platform/sqlite/ora_function_support.h"
#include "platform/sqlite/sqlite_conn.h"

namespace arven::sql {

namespace {

using orafn::guarded;

// Per-function user data handed to SQLite; once registered, SQLite holds it and releases it
// through destroyExtFn.
struct ExtFn {
    SqliteConn* conn;
    const FunctionDef* def;
    QString name;
};

// Arguments are converted to QVariant in order. The extension's function runs with the
// connection's session inside a RoutineScope held for the call, and its QVariant result becomes
// the SQLite result.
void fnExtension(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    auto* e = static_cast<ExtFn*>(sqlite3_user_data(ctx));
    guarded(ctx, [&] {
        std::vector<QVariant> args;
        args.reserve(argc);
        for (int i = 0; i < argc; ++i) args.push_back(valueToVariant(argv[i]));
        RoutineScope routine(*e->conn);
        resultVariant(ctx, e->def->fn(e->conn->session, args));
    });
}

void destroyExtFn(void* p) { delete static_cast<ExtFn*>(p); }

}  // namespace

void registerExtensionFunctions(sqlite3* db, SqliteConn* conn)
{
    // With no extensions, nothing is registered.
    if (!conn->extensions) return;
    const auto& fns = conn->extensions->functions();
    for (auto it = fns.cbegin(); it != fns.cend(); ++it) {
        auto* e = new ExtFn{conn, &it.value(), it.key()};
        const QByteArray name = extensionFunctionName(it.key()).toUpper().toUtf8();
        // Deterministic definitions are flagged so SQLite may treat repeated calls with equal
        // arguments as giving equal results.
        const int flags = SQLITE_UTF8 | (it.value().deterministic ? SQLITE_DETERMINISTIC : 0);
        const int rc = sqlite3_create_function_v2(db, name.constData(), it.value().argCount, flags, e, fnExtension,
                                                  nullptr, nullptr, destroyExtFn);
        // A failure throws, naming the extension's key; functions registered earlier in the loop
        // stay registered.
        if (rc != SQLITE_OK) throw EDatabaseError(QStringLiteral("Cannot register SQL function %1").arg(it.key()));
    }
}

}  // namespace arven::sql
