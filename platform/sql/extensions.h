#pragma once
// What a server layer adds to the engine: stored procedures (called from
// blocks), scalar functions (usable in SQL and in blocks), hooks that run
// when a session opens (authentication, session set-up), handlers for
// statement forms that are commands rather than SQL (SET ROLE ...), and the
// rules of what a session's login may do, for an engine that has no rights
// of its own (the embedded file).
#include "platform/data/driver.h"
#include "platform/sql/session.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace arven::sql {

using Procedure = std::function<void(Session&, const std::vector<QVariant>& args)>;
using ScalarFunction = std::function<QVariant(Session&, const std::vector<QVariant>& args)>;
using OpenHook = std::function<void(Session&, const data::ConnectionParams&)>;
// Returns true when it handled the statement; raises EDatabaseError to refuse it.
using CommandHandler = std::function<bool(Session&, const QString& statement)>;

// One thing a statement is about to do, as the engine sees it while it
// prepares the statement: reading a column, writing a table, changing the
// schema... The driver asks the session's AccessRules for each.
struct AccessRequest {
    enum Kind { Read, Insert, Update, Delete, Schema, Attach, Pragma, Function, Other };
    Kind kind = Other;
    QString table;           // as the engine names it ("ARVEN_PEC.REGISTRO_ABATE"); empty when none
    QString column;          // Read and Update: the column; Pragma and Function: the name
    bool setsValue = false;  // Pragma: it is given a value (a write)
    bool temporary = false;  // a table private to the connection
    bool trigger = false;    // a statement of a trigger the schema or the rules hold
    bool routine = false;    // a statement of one of the extensions' routines
};

// What one logged-in session may do. Made by the extensions once the login
// is checked; the driver keeps it for the connection's life.
class AccessRules {
public:
    virtual ~AccessRules() = default;
    // Empty when allowed; else the refusal's message (the statement fails with it).
    virtual QString check(const AccessRequest& request) const = 0;
    // Engine statements the driver runs once, unchecked, when it installs the
    // rules: per-row checks as temporary triggers that call rowCheck through
    // the SQL function "ORA$ROW_RIGHTS"(check, value...).
    virtual QStringList sessionStatements() const { return {}; }
    // Empty when the row may be written; else the refusal's message.
    virtual QString rowCheck(const std::vector<QVariant>& args) const
    {
        (void)args;
        return {};
    }
};

// Null: the session is not limited.
using AccessRulesFactory = std::function<std::shared_ptr<const AccessRules>(Session&, const data::ConnectionParams&)>;

struct FunctionDef {
    ScalarFunction fn;
    int argCount = -1;          // -1: any number
    bool deterministic = false;
};

class Extensions {
public:
    // Names are the full names as written in statements, any case:
    // "ARVEN.PKG_ARVEN.SET_EMPRESA", "ARVEN.PERMISSAO_EMPRESA".
    void addProcedure(const QString& name, Procedure p) { procedures_.insert(name.toUpper(), std::move(p)); }
    void addFunction(const QString& name, FunctionDef f) { functions_.insert(name.toUpper(), std::move(f)); }
    void addOpenHook(OpenHook h) { openHooks_.push_back(std::move(h)); }
    void addCommandHandler(CommandHandler h) { commands_.push_back(std::move(h)); }
    // Asked after the open hooks, for an engine without rights of its own.
    void setAccessRules(AccessRulesFactory f) { accessRules_ = std::move(f); }

    const Procedure* procedure(const QString& name) const
    {
        auto it = procedures_.constFind(name.toUpper());
        return it == procedures_.cend() ? nullptr : &it.value();
    }
    const FunctionDef* function(const QString& name) const
    {
        auto it = functions_.constFind(name.toUpper());
        return it == functions_.cend() ? nullptr : &it.value();
    }
    const QHash<QString, Procedure>& procedures() const { return procedures_; }
    const QHash<QString, FunctionDef>& functions() const { return functions_; }
    const std::vector<OpenHook>& openHooks() const { return openHooks_; }
    const std::vector<CommandHandler>& commandHandlers() const { return commands_; }
    const AccessRulesFactory& accessRules() const { return accessRules_; }

private:
    QHash<QString, Procedure> procedures_;
    QHash<QString, FunctionDef> functions_;
    std::vector<OpenHook> openHooks_;
    std::vector<CommandHandler> commands_;
    AccessRulesFactory accessRules_;
};

}  // namespace arven::sql
