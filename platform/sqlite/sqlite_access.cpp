// The login's rights on the embedded file: the file has no accounts of its
// own, so the extensions' AccessRules stand in for the server's grants.
// SQLite's authorizer asks them about every column read, table written and
// schema change of each statement as it is prepared (a cached statement was
// asked once, when it was prepared; a statement that outlives a change of the
// schema is prepared, and asked, again). A refused request fails the
// statement before any of it runs, with the rules' message. The per-row
// checks are temporary triggers the rules give, private to this connection,
// calling "ORA$ROW_RIGHTS"; the rules refuse a login any change of them.
#include "platform/data/errors.h"
#include "platform/sqlite/ora_function_support.h"
#include "platform/sqlite/sqlite_conn.h"

#include <sqlite3.h>

#include <cstring>

namespace arven::sql {

namespace {

QString text(const char* s) { return s ? QString::fromUtf8(s) : QString(); }

int authorize(void* self, int action, const char* a3, const char* a4, const char* database, const char* trigger)
{
    auto* c = static_cast<SqliteConn*>(self);
    if (!c->rules || c->internalDepth > 0) return SQLITE_OK;
    AccessRequest r;
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    case SQLITE_READ:
        r.kind = AccessRequest::Read;
        r.table = text(a3);
        r.column = text(a4);
        break;
    case SQLITE_INSERT:
        r.kind = AccessRequest::Insert;
        r.table = text(a3);
        break;
    case SQLITE_UPDATE:
        r.kind = AccessRequest::Update;
        r.table = text(a3);
        r.column = text(a4);
        break;
    case SQLITE_DELETE:
        r.kind = AccessRequest::Delete;
        r.table = text(a3);
        break;
    case SQLITE_FUNCTION:
        r.kind = AccessRequest::Function;
        r.column = text(a4);
        break;
    case SQLITE_PRAGMA:
        r.kind = AccessRequest::Pragma;
        r.column = text(a3);
        r.setsValue = a4 != nullptr;
        break;
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
        r.kind = AccessRequest::Attach;
        break;
    case SQLITE_CREATE_INDEX: case SQLITE_CREATE_TABLE: case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TEMP_TABLE: case SQLITE_CREATE_TEMP_TRIGGER: case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_CREATE_TRIGGER: case SQLITE_CREATE_VIEW: case SQLITE_DROP_INDEX: case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_INDEX: case SQLITE_DROP_TEMP_TABLE: case SQLITE_DROP_TEMP_TRIGGER:
    case SQLITE_DROP_TEMP_VIEW: case SQLITE_DROP_TRIGGER: case SQLITE_DROP_VIEW: case SQLITE_ALTER_TABLE:
    case SQLITE_REINDEX: case SQLITE_ANALYZE: case SQLITE_CREATE_VTABLE: case SQLITE_DROP_VTABLE:
        r.kind = AccessRequest::Schema;
        r.table = text(a3);
        break;
    default:
        r.kind = AccessRequest::Other;
        break;
    }
    r.temporary = database && std::strcmp(database, "temp") == 0;
    r.trigger = trigger != nullptr;
    r.routine = c->routineDepth > 0;
    QString message;
    try {
        message = c->rules->check(r);
    } catch (...) {
        message = QStringLiteral("ORA-01031: privilégios insuficientes");
    }
    if (message.isEmpty()) return SQLITE_OK;
    // The first refusal of a statement is the one it reports.
    if (c->refusal.isEmpty()) c->refusal = message;
    return SQLITE_DENY;
}

void fnRowRights(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    orafn::guarded(ctx, [&] {
        SqliteConn* c = orafn::connOf(ctx);
        if (!c->rules) return sqlite3_result_null(ctx);
        std::vector<QVariant> args;
        args.reserve(argc);
        for (int i = 0; i < argc; ++i) args.push_back(valueToVariant(argv[i]));
        const QString message = c->rules->rowCheck(args);
        if (!message.isEmpty()) throw EDatabaseError(message);
        sqlite3_result_null(ctx);
    });
}

}  // namespace

void SqliteConn::installAccessRules(const data::ConnectionParams& params)
{
    if (!extensions || !extensions->accessRules()) return;
    std::shared_ptr<const AccessRules> made;
    {
        // The rules read the login's restrictions and companies as a routine.
        RoutineScope routine(*this);
        made = extensions->accessRules()(session, params);
    }
    if (!made) return;
    if (sqlite3_create_function_v2(db, "ORA$ROW_RIGHTS", -1, SQLITE_UTF8, this, fnRowRights, nullptr,
                                   nullptr, nullptr)
        != SQLITE_OK)
        raise(sqlite3_errcode(db));
    {
        InternalScope internal(*this);
        for (const QString& statement : made->sessionStatements()) execRaw(statement.toUtf8().constData());
    }
    rules = std::move(made);
    // Every statement prepared so far is prepared again, and asked, at its next run.
    sqlite3_set_authorizer(db, authorize, this);
    statements_.clear();
}

}  // namespace arven::sql
