/*
 * Reads a script file, parses it, and hands the commands to a ScriptRunner that writes to stdout
 * and stderr. It returns 2 before anything runs when the file cannot be opened or a line is wrong.
 */
#include "host/script_main.h"

#include "host/script_parser.h"
#include "host/script_runner.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <cstdio>

namespace arven::host {

int runScriptFile(const QString& path, const QByteArray& params, std::optional<double> company,
                  std::chrono::milliseconds wait)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        err << "arven-host: cannot read " << path << "\n";
        return 2;
    }
    const QString label = QFileInfo(path).fileName();
    const ParsedScript script = parseScript(QString::fromUtf8(f.readAll()));
    if (!script.error.isEmpty()) {
        // The message names the file by its name alone, with the 1-based line of the first
        // mistake.
        err << label << ": line " << script.errorLine << ": " << script.error << "\n";
        return 2;
    }
    ScriptRunner runner(script.commands, label, out, err, wait);
    return runner.run(params, company);
}

}  // namespace arven::host
