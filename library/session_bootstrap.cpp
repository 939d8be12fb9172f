#include "library/session_bootstrap.h"

namespace arven::library {

server::SuiteLogin loginOf(const ConnectionText& text)
{
    return {text.serverName(), text.userName(), text.password(), text.defaultCompany()};
}

void openConnectionModule(TGlobal_Library& module, const server::SuiteLogin& login, const QString& rolePassword)
{
    module.DBXConnection.close();
    module.setRolePassword(rolePassword);
    server::logIn(module.DBXConnection, login);
}

void openConnectionModule(TGlobal_Library& module, const server::SuiteLogin& login, const QString& rolePassword,
                          const server::SuiteDriver& driver)
{
    server::useSuiteDriver(module.DBXConnection, driver);
    openConnectionModule(module, login, rolePassword);
}

}  // namespace arven::library
