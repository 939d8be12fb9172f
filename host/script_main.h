#pragma once
// arven-host --script FILE: reads and checks the script, then runs it
// against the session the connection text opens. Returns the exit status
// (0 every line ran, 1 the script stopped, 2 the script cannot be read or
// has a mistake).
#include <QByteArray>
#include <QString>
#include <optional>

namespace arven::host {

int runScriptFile(const QString& path, const QByteArray& params, std::optional<double> company);

}  // namespace arven::host
