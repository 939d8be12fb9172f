#pragma once
// The host program's command line.
#include <QString>
#include <QStringList>
#include <optional>

namespace arven::host {

struct HostOptions {
    QString paramsFile;            // --params FILE: the connection text
    std::optional<double> company; // --company N: SetEmpresa after connecting
    bool modeless = false;         // --modeless
    bool demo = false;             // --demo: the embedded demo plant
    bool offscreen = false;        // --offscreen: no display needed
    QString screenshot;            // --screenshot FILE.png
    bool dump = false;             // --dump: print the lot list and exit
    int dumpDetail = 0;            // --dump-detail N: the detail window of the day's N-th lot (1-based)
    QString script;                // --script FILE: drive the windows from FILE
    std::optional<double> scriptWait; // --script-wait SECONDS: how long a blocked script waits before it stops
    QString error;                 // set when the command line is wrong
};

HostOptions parseHostOptions(const QStringList& args);
QString hostUsage();

}  // namespace arven::host
