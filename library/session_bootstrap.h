#pragma once
// The connection module's session: its connection logged in on the suite's
// database (platform/server/suite_session.h), with the role password handed
// to the module first, so that its after-connect sets the session up. The
// library's DBSyncXE opens it so; tests and benchmarks that stand up the
// module themselves open it the same way.
#include "platform/server/suite_session.h"
#include "session/connection_text.h"
#include "session/global_library.h"

namespace arven::library {

// Shows the connection's notices to the operator through the dialog
// service: a lost server connection being made again, a database file held
// by another station.
void showConnectionNotices(data::Connection& c);

// The login the host's connection text names.
server::SuiteLogin loginOf(const ConnectionText& text);

// Opens `module`'s connection on `login`, on the driver it has, its notices
// shown to the operator (showConnectionNotices).
void openConnectionModule(TGlobal_Library& module, const server::SuiteLogin& login, const QString& rolePassword);
// The same, giving the connection the suite's `driver` first.
void openConnectionModule(TGlobal_Library& module, const server::SuiteLogin& login, const QString& rolePassword,
                          const server::SuiteDriver& driver);

}  // namespace arven::library
