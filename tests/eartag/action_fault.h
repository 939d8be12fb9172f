#pragma once
// A fault on the server for the detail window's action tests: while it
// stands, one kind of write on one table fails with "injected fault"
// (optionally only for rows that meet a condition), on the engine the
// test program runs on.
#include "tests/support/database_rows.h"
#include "tests/support/plant_copies.h"

#include <QString>

namespace arven::eartag_testing {

// `NEW.COLUMN = value` (or OLD) in the engine's own trigger SQL.
inline QString rowIs(const char* row, const char* column, int value)
{
    const bool pg = testing_backend::engineUnderTest() == testing_backend::Backend::Postgres;
    return QString::fromLatin1(pg ? "%1.\"%2\" = %3" : "%1.%2 = %3").arg(QLatin1String(row), QLatin1String(column)).arg(value);
}

class InjectedFault {
public:
    InjectedFault(const QString& database, const QString& table, const QString& event, const QString& when = {})
        : database_(database), table_(table), event_(event)
    {
        testing_backend::injectFault(testing_backend::engineUnderTest(), database_, table_, event_, when);
    }
    ~InjectedFault() { clear(); }
    InjectedFault(const InjectedFault&) = delete;
    InjectedFault& operator=(const InjectedFault&) = delete;

    void clear()
    {
        if (cleared_) return;
        cleared_ = true;
        testing_backend::clearFault(testing_backend::engineUnderTest(), database_, table_, event_);
    }

private:
    QString database_, table_, event_;
    bool cleared_ = false;
};

}  // namespace arven::eartag_testing
