#pragma once
// The suite's server side as engine extensions: the login check and the
// session set-up, SET ROLE, and every stored routine the windows call.
#include "platform/data/connection.h"
#include "platform/sql/extensions.h"

#include <QDateTime>
#include <functional>
#include <memory>

namespace arven::server {

// One shared, immutable set of extensions for every suite connection.
std::shared_ptr<const sql::Extensions> suiteExtensions();

// The driver factory of a suite connection: the embedded engine with the
// suite's extensions and the given server clock (the local clock when unset).
// The connection's "Database" is the file, "User_Name"/"Password" the login.
// A "Database" that is a postgresql:// address opens that PostgreSQL server
// instead (platform/pg), with the same extensions; there an unset clock is
// the server's.
data::Connection::DriverFactory suiteDriverFactory(std::function<QDateTime()> clock = {});

// Server messages of the session, as the old server worded them.
inline constexpr const char* kLogonDenied = "ORA-01017: invalid username/password; logon denied";

}  // namespace arven::server
