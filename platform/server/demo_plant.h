#pragma once
// A realistic demo plant, built deterministically from a seed: companies,
// catalogues, three slaughter days (the given day and the two before it)
// of tracked and untracked lots with their purchase orders, receptions,
// GTAs, DIAs, slaughter records, weighings, anomalies and occurrences, label
// layouts of both kinds, printer graphics, scale stations, operators and
// their logins.
#include "platform/data/connection.h"
#include "platform/server/schema.h"

#include <QDate>
#include <QString>
#include <map>
#include <vector>

namespace arven::server {

struct DemoOptions {
    quint64 seed = 1;
    int scale = 1;        // scale 1: about 400 animals a day
    QDate today;          // the last slaughter day; required
    HashCost hashCost = HashCost::Interactive;
    // Passwords chosen by the caller, by login name (upper case), and the
    // role's under kDemoRoleKey; every other one is drawn at random. The seed
    // decides the data only: a plant's passwords are never guessable from it.
    std::map<QString, QString> passwords;
};

// The key of DemoOptions::passwords (and of a passwords file's line) that
// chooses the ARVEN_USER role password.
inline constexpr char kDemoRoleKey[] = "ARVEN_USER";

struct DemoLogin {
    QString username;
    QString password;  // 12 random upper-case letters and digits, unless chosen
    QString role;      // what the operator may do, for the printout
};

struct DemoPlant {
    QString rolePassword;  // 29 random upper-case letters and digits, unless chosen
    std::vector<DemoLogin> logins;
    int defaultCompany = 1;
    int animals = 0;       // slaughter records written
};

// The demo logins with the options' chosen passwords, fresh random ones
// for the rest (no database needed). A chosen password for a name that is
// neither a demo login nor the role is refused.
DemoPlant demoCredentials(const DemoOptions& options);

// Reads chosen passwords from a file of "LOGIN=password" lines (blank lines
// and lines starting with '#' are skipped) into `options`. Refuses a line
// without '=', a name that is no demo login nor the role, and a password
// shorter than a login's minimum.
void readDemoPasswords(const QString& file, DemoOptions& options);

// Writes the plant's data on a connection to a database that has the schema.
// Returns the number of slaughter records written.
int fillDemoPlant(data::Connection& connection, const DemoOptions& options);

// Creates the database file with schema, logins and data, then lets the
// server classify every animal that has anomalies.
DemoPlant createDemoDatabase(const QString& path, const DemoOptions& options);

}  // namespace arven::server
