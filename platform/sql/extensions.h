#pragma once
// What a server layer adds to the engine: stored procedures (called from
// blocks), scalar functions (usable in SQL and in blocks), hooks that run
// when a session opens (authentication, session set-up) and handlers for
// statement forms that are commands rather than SQL (SET ROLE ...).
#include "platform/data/driver.h"
#include "platform/sql/session.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>

namespace arven::sql {

using Procedure = std::function<void(Session&, const std::vector<QVariant>& args)>;
using ScalarFunction = std::function<QVariant(Session&, const std::vector<QVariant>& args)>;
using OpenHook = std::function<void(Session&, const data::ConnectionParams&)>;
// Returns true when it handled the statement; raises EDatabaseError to refuse it.
using CommandHandler = std::function<bool(Session&, const QString& statement)>;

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

private:
    QHash<QString, Procedure> procedures_;
    QHash<QString, FunctionDef> functions_;
    std::vector<OpenHook> openHooks_;
    std::vector<CommandHandler> commands_;
};

}  // namespace arven::sql
