#pragma once
// The `sql` command: a statement on the library's own connection. A query
// prints its column names and rows tab-separated; any other statement
// prints how many rows it changed. Statements that name the credential
// tables or password columns are refused, so a script never prints a
// secret or its hash.
#include <QString>
#include <QTextStream>

namespace arven::data {
class Connection;
}

namespace arven::host {

// Throws ScriptError when the statement is refused or fails.
void runSqlCommand(data::Connection& connection, const QString& statement, QTextStream& out);

}  // namespace arven::host
