#pragma once
// Why a script command could not do what it says (a name that does not
// exist, a row out of range, a disabled button...). It stops the script.
#include <QString>

namespace arven::host {

struct ScriptError {
    QString reason;
};

}  // namespace arven::host
