#pragma once
// Where arven-admin reads a password: typed at the terminal without echo,
// or, when standard input is not a terminal, one line of it. Never the
// command line or the environment, where other local users could see it.
#include <QString>

namespace arven::tools {

class PasswordSource {
public:
    virtual ~PasswordSource() = default;
    // One password; `confirm` asks for it twice at a terminal and refuses
    // two different answers. Throws at the end of the input.
    virtual QString read(const QString& prompt, bool confirm) = 0;
};

// The process's standard input: the terminal (prompts on standard error,
// echo off while typing) or lines of a pipe or file, one per password.
class StandardInputPasswords : public PasswordSource {
public:
    QString read(const QString& prompt, bool confirm) override;
};

}  // namespace arven::tools
