#pragma once
// The workstation's environment as the program sees it: environment
// variables and the computer's own name. Replaceable, so tests can pose as
// any workstation.
#include <QString>

namespace arven::os {

class Environment {
public:
    virtual ~Environment() = default;
    virtual QString variable(const QString& name) const;  // empty when unset
    virtual QString computerName() const;                 // the host name
};

// The service in use; the real one unless a test installed another.
const Environment& environment();
// Installs `env` (not owned) and returns the previous one; null restores the real one.
const Environment* setEnvironment(const Environment* env);

}  // namespace arven::os
