#pragma once
// Administering a plant's logins: adding one with its companies and
// restrictions, changing its password or companies, dropping it, listing
// them. On the embedded file whoever may write the file administers it: the
// file is opened directly and gets the login's Argon2id hash. On a server
// the owner's connection does it, and a login is a server role whose
// password the server keeps. Each change is one transaction.
#include "platform/data/connection.h"
#include "platform/server/schema.h"

#include <QString>
#include <memory>
#include <vector>

namespace arven::server {

// The shortest password a login may be given.
inline constexpr int kMinimumPasswordLength = 8;

// Throws when `password` is shorter than kMinimumPasswordLength characters.
void checkNewPassword(const QString& password);

// Throws unless `name` (taken in upper case) is a letter followed by
// letters, digits or '_', at most 30 in all: a name that is the same as a
// server role and in the suite's tables.
void checkNewLoginName(const QString& name);

// The way in for administration: a plant file, or a PostgreSQL address as
// the owner. `user` and `password`, when given, are the server role to
// connect as (the address then names no user of its own); otherwise the
// address's user, with libpq's own sources of a password (.pgpass,
// PGPASSWORD). Both are ignored for a file.
struct AdminAddress {
    QString database;
    QString user;
    QString password;
};

// A PostgreSQL address without the user and password it may carry: the
// address a station is given for the plant an administrator's address
// names. Anything else is returned as it is.
QString addressWithoutCredentials(const QString& address);

// Opens the plant at `address` on a plain engine connection. Throws with a
// clear message when there is no such file or the database holds no plant.
std::unique_ptr<data::Connection> openPlantForAdmin(const AdminAddress& address);

struct LoginInfo {
    QString username;
    std::vector<int> companies;  // ascending
    bool noInsert = false;
    bool noUpdate = false;
    bool noDelete = false;
    bool employee = false;  // an operator (ARVEN_RH.FUNCIONARIO) carries this login
    bool readOnly() const { return noInsert && noUpdate && noDelete; }
};

// True on a server whose cluster already has the login's role (a login of
// another plant there): a role belongs to the whole cluster, and adding it
// here keeps its password. False on a file.
bool serverHasLoginRole(data::Connection& plant, const QString& username);

// Adds a new login (on a server, its role: one the cluster already has is
// brought in line, and keeps its password when `login.password` is empty).
// Refuses a malformed name, a name already in use on this plant, no company or a company
// that does not exist, and a short password.
void createLogin(data::Connection& plant, const LoginAccount& login, HashCost cost = HashCost::Interactive);

// Gives an existing login a new password (the old one stops working).
void changeLoginPassword(data::Connection& plant, const QString& username, const QString& password,
                         HashCost cost = HashCost::Interactive);

// Replaces the companies a login may work for.
void changeLoginCompanies(data::Connection& plant, const QString& username, const std::vector<int>& companies);

// Removes a login: it can no longer connect. An operator's employee row
// stays (it is the operator's record, not the login's). On a server the
// login's role is dropped: a role belongs to the whole cluster, so the
// login is gone from every plant of that server.
void dropLogin(data::Connection& plant, const QString& username);

// Every login of the plant, by name. Never a password hash.
std::vector<LoginInfo> listLogins(data::Connection& plant);

}  // namespace arven::server
