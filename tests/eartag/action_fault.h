#pragma once
// A fault on the server for the detail window's action tests: while it
// stands, one kind of write on one table fails with "injected fault"
// (optionally only for rows that meet a condition), on the engine the
// test program runs on.
#include "tests/support/database_rows.h"
#include "tests/support/plant_copies.h"

#include <QString>

namespace arven::eartag_testing {

using testing_backend::InjectedFault;

// `NEW.COLUMN = value` (or OLD) in the engine's own trigger SQL.
inline QString rowIs(const char* row, const char* column, int value)
{
    return QStringLiteral("%1 = %2")
        .arg(testing_backend::triggerColumn(testing_backend::engineUnderTest(), QLatin1String(row), QLatin1String(column)))
        .arg(value);
}

}  // namespace arven::eartag_testing
