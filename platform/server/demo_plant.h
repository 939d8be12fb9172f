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
#include <vector>

namespace arven::server {

struct DemoOptions {
    quint64 seed = 1;
    int scale = 1;        // scale 1: about 400 animals a day
    QDate today;          // the last slaughter day; required
    HashCost hashCost = HashCost::Interactive;
};

struct DemoLogin {
    QString username;
    QString password;
    QString role;  // what the operator may do, for the printout
};

struct DemoPlant {
    QString rolePassword;  // 29 upper-case letters and digits
    std::vector<DemoLogin> logins;
    int defaultCompany = 1;
    int animals = 0;       // slaughter records written
};

// The logins and the role password a seed gives (no database needed).
DemoPlant demoCredentials(quint64 seed);

// Writes the plant's data on a connection to a database that has the schema.
// Returns the number of slaughter records written.
int fillDemoPlant(data::Connection& connection, const DemoOptions& options);

// Creates the database file with schema, logins and data, then lets the
// server classify every animal that has anomalies.
DemoPlant createDemoDatabase(const QString& path, const DemoOptions& options);

}  // namespace arven::server
