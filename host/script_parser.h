#pragma once
// The script of arven-host --script: one command a line, `#` starts a
// comment. Parsing checks every line before anything runs, so a typing
// mistake at the end of a long script is found before the first click.
#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace arven::host {

struct ScriptCommand {
    int line = 0;        // 1-based line of the script
    QString name;        // the command word, lower case
    QStringList args;    // its arguments (the last one may hold spaces)
    QString source;      // the line as written, without the comment

    // `answer` and `expect` claim dialogs instead of acting on a window.
    bool claimsDialog() const;
};

struct ParsedScript {
    std::vector<ScriptCommand> commands;
    QString error;       // the first mistake, empty when the script is sound
    int errorLine = 0;
};

ParsedScript parseScript(const QString& text);

// Replaces {today}, {today-N} and {today+N} in every argument by that day
// as dd/mm/yyyy, so a script can follow a plant whose days move with the
// calendar (the demo plant's days are today and the days before it).
void expandDates(std::vector<ScriptCommand>& commands, const QDate& today);

}  // namespace arven::host
