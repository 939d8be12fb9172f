/*
 * Puts the suite's driver on a connection and logs it in: useSuiteDriver sets the factory, logIn
 * writes the login and reopens, openSuiteConnection does both on a new connection.
 */
#include "platform/server/suite_session.h"

#include "platform/server/suite_extensions.h"

namespace arven::server {

void useSuiteDriver(data::Connection& c, const SuiteDriver& driver)
{
    data::Connection::DriverFactory engine = suiteDriverFactory(driver.clock);
    if (!driver.wrap) {
        c.setDriverFactory(std::move(engine));
        return;
    }
    // The wrap receives each driver the engine produces, after the engine has been chosen from the
    // parameters.
    c.setDriverFactory([engine, wrap = driver.wrap](const data::ConnectionParams& p) { return wrap(engine(p)); });
}

void logIn(data::Connection& c, const SuiteLogin& login)
{
    // Closing first makes the new login apply on the following open, not to a session already
    // open.
    c.close();
    c.params().set(QStringLiteral("Database"), login.database);
    c.params().set(QStringLiteral("User_Name"), login.userName);
    c.params().set(QStringLiteral("Password"), login.password);
    if (login.defaultCompany.isEmpty()) c.params().remove(QStringLiteral("DEFAULT COMPANY"));
    else c.params().set(QStringLiteral("DEFAULT COMPANY"), login.defaultCompany);
    c.open();
}

std::unique_ptr<data::Connection> openSuiteConnection(const SuiteLogin& login,
                                                      std::function<void(data::Connection&)> afterConnect,
                                                      const SuiteDriver& driver)
{
    auto c = std::make_unique<data::Connection>();
    useSuiteDriver(*c, driver);
    // Set before logIn so it runs on the very first open.
    c->afterConnect = std::move(afterConnect);
    logIn(*c, login);
    return c;
}

}  // namespace arven::server
