#pragma once
// Creating the suite's database: the schema (tables, views, sequences and
// the control points) and a fresh database file with its logins.
#include "platform/data/connection.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace arven::server {

// The DDL of the schema, one Oracle-dialect statement per entry.
QStringList schemaStatements();

// The routines that statements call inside SQL as PostgreSQL functions
// (server_functions_pg.cpp); a PostgreSQL database gets them with its schema.
QString postgresServerFunctions();

// Who may do what on a PostgreSQL plant (server_rights_pg.cpp): the group
// roles, the owner of every object, the groups' grants. Run by the plant's
// creator after the schema and the server functions.
QString postgresRightsScript();

// Runs the schema on an open connection to an empty database.
void createSchema(data::Connection& connection);

// How expensive the stored password hashes are. Interactive is what a
// shipped database gets; Minimal keeps test fixtures fast.
enum class HashCost { Interactive, Minimal };

struct LoginAccount {
    QString username;
    QString password;            // hashed before it is stored
    std::vector<int> companies;  // ARVEN.PERMISSAO_EMPRESA gives 1 for these
    bool noInsert = false;       // GET_NO_INSERT / GET_NO_UPDATE / GET_NO_DELETE
    bool noUpdate = false;
    bool noDelete = false;
};

struct DatabaseSetup {
    QString rolePassword;  // the ARVEN_USER role password; only its hash is stored
    std::vector<LoginAccount> logins;
    HashCost hashCost = HashCost::Interactive;
};

// Stores a login (hash only) and its companies; replaces an existing one.
void addLogin(data::Connection& connection, const LoginAccount& login, HashCost cost);
// Stores the hash of a role's password; replaces an existing one.
void setRolePassword(data::Connection& connection, const QString& role, const QString& password,
                     HashCost cost);

// Creates a new database file (which must not exist yet) with the schema,
// the role password and the logins. `fill`, when given, runs on the same
// connection inside the transaction, before the commit, to add data.
// A postgresql:// address instead fills that (empty) PostgreSQL database,
// with the server functions of the routines; one that already holds the
// suite's schema is refused.
void createDatabase(const QString& path, const DatabaseSetup& setup,
                    const std::function<void(data::Connection&)>& fill = {});

}  // namespace arven::server
