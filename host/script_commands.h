#pragma once
// The window commands of a script (click, text, key, row, dblclick, set,
// post, cancel, tab, dump, close), each done as an operator would do it on
// the named component of `window`, so the same handlers run. A handler's
// error is shown as the application shows it (a dialog the script must
// claim); a command that cannot be done throws ScriptError.
#include "host/script_parser.h"

#include <QTextStream>

namespace arven::ui {
class Form;
}

namespace arven::host {

bool isWindowCommand(const QString& name);
void runWindowCommand(ui::Form& window, const ScriptCommand& command, QTextStream& out);

}  // namespace arven::host
