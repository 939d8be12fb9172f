#pragma once
// Standing up a session on the suite's database: the suite's driver on a
// connection, the login as its parameters, open. What a session does right
// after it connects (the role, the language settings, the company) is the
// connection module's (session/session_setup.h); the connection module's own
// connection is opened through here by library/session_bootstrap.h.
#include "platform/data/connection.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <memory>

namespace arven::server {

// A login as the host hands it over (its connection text).
struct SuiteLogin {
    QString database;        // a file, or a postgresql:// address
    QString userName;
    QString password;
    QString defaultCompany;  // the session's working company; empty: none
};

// The suite's driver, as a connection is given it.
struct SuiteDriver {
    // The server's clock (SYSDATE); unset, the engine's own.
    std::function<QDateTime()> clock;
    // Wraps the engine's driver (a benchmark records what passes through it).
    std::function<std::unique_ptr<data::Driver>(std::unique_ptr<data::Driver>)> wrap;
};

// Makes `c` open the suite's database through `driver` (suiteDriverFactory).
void useSuiteDriver(data::Connection& c, const SuiteDriver& driver = {});

// Closes `c`, puts the login into its parameters ("Database", "User_Name",
// "Password", and "DEFAULT COMPANY" only when one is given) and opens it
// on the driver it has; its afterConnect runs as usual.
void logIn(data::Connection& c, const SuiteLogin& login);

// A new connection on the suite's database, logged in and open;
// `afterConnect` (when set) runs on the fresh session first, as a tool's or
// a station's session set-up (session::setUpSession).
std::unique_ptr<data::Connection> openSuiteConnection(const SuiteLogin& login,
                                                      std::function<void(data::Connection&)> afterConnect = {},
                                                      const SuiteDriver& driver = {});

}  // namespace arven::server
