#pragma once
// What a fault-injection test compares: every row of every table of the
// suite's schema, as text, before and after an action that failed half way;
// and the fault itself, a trigger that makes one statement of the action
// fail on the server, on either engine.
#include "platform/data/connection.h"
#include "tests/support/backend.h"

#include <QString>
#include <QStringList>
#include <map>

namespace arven::testing_backend {

// Table name -> its rows, each "v1|v2|...", sorted.
using DatabaseRows = std::map<QString, QStringList>;

// Every table of the schema (temporary tables and the credentials aside), read on `c`.
DatabaseRows databaseRows(data::Connection& c);

// The tables and rows that differ, one line each ("- " before, "+ " after);
// empty when both are the same.
QString rowDifferences(const DatabaseRows& before, const DatabaseRows& after);

// Makes every `event` ("INSERT", "UPDATE" or "DELETE") on `table`
// ("ARVEN_PEC.HISTORICO_ANOMALIA") fail with "injected fault" on the
// database `database` (a SQLite file or a postgresql:// address), from any
// connection, until clearFault. `when`, if given, is a condition on NEW or
// OLD in the engine's own SQL (the same text works on both for simple
// comparisons: "NEW.\"SITUACAO\" = 'X'" on PostgreSQL, "NEW.SITUACAO = 'X'"
// on SQLite, so give the one the engine needs).
void injectFault(Backend engine, const QString& database, const QString& table, const QString& event,
                 const QString& when = {});
void clearFault(Backend engine, const QString& database, const QString& table, const QString& event);

// `ROW.COLUMN` (ROW "NEW" or "OLD") as the engine's trigger SQL names it,
// for a fault's `when`.
QString triggerColumn(Backend engine, const QString& row, const QString& column);

// A fault that stands while the object lives (or until clear()), on the
// engine the test program runs on (engineUnderTest()).
class InjectedFault {
public:
    InjectedFault(const QString& database, const QString& table, const QString& event, const QString& when = {});
    ~InjectedFault() { clear(); }
    InjectedFault(const InjectedFault&) = delete;
    InjectedFault& operator=(const InjectedFault&) = delete;
    void clear();

private:
    QString database_, table_, event_;
    bool cleared_ = false;
};

}  // namespace arven::testing_backend
