#pragma once
// A plant's logins as PostgreSQL roles. On a server every operator is a role
// of the cluster (LOGIN, a SCRAM-SHA-256 password) and a member of one of the
// module's group roles: arven_user (what the windows need) or arven_read
// (reading only: a login whose NO_INSERT, NO_UPDATE and NO_DELETE are all
// set). The server keeps the password; this code sends only its verifier,
// computed here by libpq, so the clear password never travels in a
// statement, a trace or a log. Roles belong to the whole cluster: a login
// has one password on every plant of a server.
//
// Every call takes an open connection without a login (the plant's creator
// or administrator: a superuser, or a role with CREATEROLE that may grant the
// module's groups) and works inside or outside the caller's transaction.
// Failures raise EDatabaseError with the server's message, or Exception with
// ours; no message carries a password.
#include "platform/data/connection.h"

#include <QString>

namespace arven::server {

// Makes `username` (upper-cased) a login role, or brings an existing one in
// line: LOGIN, the password's verifier when `password` is not empty (empty
// keeps an existing role's password; a new role needs one), member of
// arven_read when `readOnly`, else of arven_user, and of the other no more.
// Creates the group roles when the cluster lacks them. Safe when two plants
// make the same login at once. Refuses a role that administers the server
// (a superuser, CREATEROLE, or one of the group roles).
void ensureLoginRole(data::Connection& c, const QString& username, const QString& password, bool readOnly);

// Sets an existing login role's password (its verifier only). Refuses a name
// that is no login of the module.
void setLoginRolePassword(data::Connection& c, const QString& username, const QString& password);

// Takes the login role out of the module's groups and drops it; nothing
// when it does not exist. A role that still owns objects or holds rights
// in a database of the cluster is kept, with a message saying so.
void dropLoginRole(data::Connection& c, const QString& username);

// True when the cluster has a role of that name.
bool loginRoleExists(data::Connection& c, const QString& username);

}  // namespace arven::server
