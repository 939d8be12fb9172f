/*
 * Opens the connection module's session. The notices go to a warning dialog, the connection is
 * closed, the role password is handed over and then the suite login runs, optionally after the
 * suite driver is chosen.
 */
#include "library/session_bootstrap.h"

#include "platform/ui/dialogs.h"

namespace arven::library {

void showConnectionNotices(data::Connection& c)
{
    c.setNoticeHook([](data::DriverNotice, const QString& text) {
        ui::MessageBox(text, ui::kCaptionAdvertencia, ui::MB_OK | ui::MB_ICONWARNING);
    });
}

server::SuiteLogin loginOf(const ConnectionText& text)
{
    return {text.serverName(), text.userName(), text.password(), text.defaultCompany()};
}

void openConnectionModule(TGlobal_Library& module, const server::SuiteLogin& login, const QString& rolePassword)
{
    // Everything is set up before logIn runs. A repeated DBSyncXE therefore closes the old session
    // and logs in again with the new password and notice hook in place.
    module.DBXConnection.close();
    module.setRolePassword(rolePassword);
    showConnectionNotices(module.DBXConnection);
    server::logIn(module.DBXConnection, login);
}

void openConnectionModule(TGlobal_Library& module, const server::SuiteLogin& login, const QString& rolePassword,
                          const server::SuiteDriver& driver)
{
    server::useSuiteDriver(module.DBXConnection, driver);
    openConnectionModule(module, login, rolePassword);
}

}  // namespace arven::library
