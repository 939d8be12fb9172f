#pragma once
// The command stream of ZPL label bytes: each command's prefix, its
// two-letter code and its raw parameters, with the binary payloads of
// ^GFB and ~DY kept whole so that a caret inside image bytes does not
// start a command.
#include <QByteArray>
#include <QList>
#include <QString>
#include <vector>

namespace arven::labels::zpl {

struct Command {
    char prefix = '^';    // '^' or '~'
    QByteArray code;      // upper case: "FO", "XA"; for ^A the font follows ("A0", "A@")
    QByteArray params;    // as written, line breaks removed (binary payloads untouched)
    qsizetype offset = 0; // where the command starts in the bytes

    bool is(char p, const char* c) const { return prefix == p && code == c; }
    // The command as shown to the layout author: "^FN1", cut at 40 characters.
    QString shown() const;
};

// Splits label bytes into commands. Bytes before the first prefix and
// line breaks between commands are dropped; field data (^FD, ^FV, ^FX)
// runs to the next caret, so a tilde inside it stays text. ZplLimitError
// past the limit of commands.
std::vector<Command> splitCommands(const QByteArray& bytes);

// The comma-separated parameters; with `maxParts` the last one keeps the rest.
QList<QByteArray> splitParams(const QByteArray& params, int maxParts = -1);

}  // namespace arven::labels::zpl
