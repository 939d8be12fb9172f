#pragma once
// arven-host --script FILE: reads and checks the script, then runs it
// against the session the connection text opens. Returns the exit status
// (0 every line ran, 1 the script stopped, 2 the script cannot be read or
// has a mistake). `wait` is how long a blocked run waits before it stops.
#include "host/script_runner.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <optional>

namespace arven::host {

int runScriptFile(const QString& path, const QByteArray& params, std::optional<double> company,
                  std::chrono::milliseconds wait = kDefaultScriptWait);

}  // namespace arven::host
