#pragma once
// Key names of the `key` command ("Enter", "Esc", "F9", "Alt+Enter",
// "Ctrl+Delete", ...) and button names of `answer` ("Yes", "OK", ...).
#include "platform/ui/dialogs.h"

#include <QString>
#include <Qt>
#include <optional>

namespace arven::host {

struct ScriptKey {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

std::optional<ScriptKey> scriptKeyNamed(const QString& name);

struct ScriptButton {
    ui::DialogButton button;
    int result;  // the modal result the dialog returns for it
};

std::optional<ScriptButton> scriptButtonNamed(const QString& name);
// The names of the buttons a dialog offers, as a script writes them.
QString scriptButtonNames(ui::DialogButtons buttons);

}  // namespace arven::host
