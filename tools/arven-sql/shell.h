#pragma once
// The SQL shell behind arven-sql: splits input into statements the way
// SQL*Plus does, runs each on a connection without binds and prints query
// results as tab-separated text.
#include "platform/data/connection.h"

#include <QString>
#include <QTextStream>
#include <optional>

namespace arven::tools {

// Collects input lines into statements. A line holding only "/" ends the
// statement or block being collected; a statement that is not a block also
// ends at a line whose last character, outside literals and comments, is
// ";" (that ";" is not part of the statement). Blocks keep their text, END;
// included.
class StatementReader {
public:
    // Feeds one line (line end removed); returns a statement it completes.
    std::optional<QString> addLine(const QString& line);
    // At the end of the input: what was left unterminated, if anything.
    std::optional<QString> finish();

private:
    QString buffer_;
};

// Removes the ";" that ends a plain statement typed as in SQL*Plus; blocks
// are returned unchanged.
QString stripTerminator(const QString& statement);

// A value as the shell prints it: null as empty text, dates as the field
// text, and tab, line breaks and backslash escaped (\t, \n, \r, \\) so
// that each row stays on one line.
QString formatCell(const QVariant& value, const data::ColumnType& type);

class Shell {
public:
    Shell(data::Connection& connection, QTextStream& out, QTextStream& err)
        : conn_(connection), out_(out), err_(err) {}

    // Runs one statement or block. A query prints a header of column names
    // and one line per row; an error goes to err with the statement's first
    // line. Returns false when it failed.
    bool execute(const QString& statement);

    // Runs every statement of the input; returns the exit status (1 when any
    // failed).
    int runScript(QTextStream& in);

    int failures() const { return failures_; }

private:
    data::Connection& conn_;
    QTextStream& out_;
    QTextStream& err_;
    int failures_ = 0;
};

}  // namespace arven::tools
