/*
 * Turns SQL text into statements and runs them on one connection, printing query rows as
 * tab-separated text. StatementReader keeps input lines in its buffer until a line holding only
 * "/" or, for text that is not a PL/SQL block, a final ";" outside literals and comments.
 * Shell::runScript feeds it each line and hands every completed statement to execute. execute
 * strips the terminator, runs the statement without binds, prints rows through formatCell and
 * counts failures, which set the script's exit status.
 */
#include "tools/arven-sql/shell.h"

#include "platform/data/errors.h"
#include "platform/data/field.h"
#include "platform/data/value.h"
#include "platform/sql/plsql_block.h"

namespace arven::tools {

namespace {

// True when `text` ends, outside literals, quoted names and comments, with ";".
bool endsWithSemicolon(const QString& text)
{
    const int n = static_cast<int>(text.size());
    int lastCode = -1;  // index of the last character outside comments and blanks
    bool lastIsCode = false;
    int i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int e = text.indexOf(c, i + 1);
            if (e < 0) return false;  // an open literal: the statement goes on
            // A literal or quoted name is code but never the terminator, so text ending in "x =
            // ';'" is not ended.
            lastCode = e;
            lastIsCode = false;
            i = e + 1;
            continue;
        }
        // A line comment runs to the line end, so a ";" in "-- done;" is ignored.
        if (c == QLatin1Char('-') && i + 1 < n && text[i + 1] == QLatin1Char('-')) {
            while (i < n && text[i] != QLatin1Char('\n')) ++i;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && text[i + 1] == QLatin1Char('*')) {
            const int e = text.indexOf(QLatin1String("*/"), i + 2);
            // An unclosed block comment is still being typed, so the statement goes on.
            if (e < 0) return false;
            i = e + 2;
            continue;
        }
        if (!c.isSpace()) {
            lastCode = i;
            lastIsCode = true;
        }
        ++i;
    }
    return lastCode >= 0 && lastIsCode && text[lastCode] == QLatin1Char(';');
}

bool onlyBlanksAndComments(const QString& text)
{
    return sql::skipBlanksAndComments(text) == static_cast<int>(text.size());
}

QString firstLine(const QString& statement)
{
    const QStringList lines = statement.split(QLatin1Char('\n'));
    for (const QString& l : lines)
        if (!l.trimmed().isEmpty()) return l.trimmed();
    return {};
}

}  // namespace

std::optional<QString> StatementReader::addLine(const QString& rawLine)
{
    QString line = rawLine;
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    // A "/" line ends whatever is buffered, blocks included; a buffer of only blanks and comments
    // yields nothing but is still cleared.
    if (line.trimmed() == QLatin1String("/")) {
        std::optional<QString> done;
        if (!onlyBlanksAndComments(buffer_)) done = buffer_;
        buffer_.clear();
        return done;
    }
    // Blank lines before a statement are dropped rather than starting the buffer.
    if (buffer_.isEmpty() && line.trimmed().isEmpty()) return std::nullopt;
    if (!buffer_.isEmpty()) buffer_ += QLatin1Char('\n');
    buffer_ += line;
    // A block ends only at "/", since the ";" inside it (END; too) would cut it short.
    if (!sql::isPlsqlBlock(buffer_) && endsWithSemicolon(buffer_)) {
        std::optional<QString> done;
        // The test runs on the stripped text so a lone ";" yields nothing; the returned statement
        // keeps its ";", which execute removes.
        if (!onlyBlanksAndComments(stripTerminator(buffer_))) done = buffer_;
        buffer_.clear();
        return done;
    }
    return std::nullopt;
}

std::optional<QString> StatementReader::finish()
{
    std::optional<QString> rest;
    if (!onlyBlanksAndComments(buffer_)) rest = buffer_;
    buffer_.clear();
    return rest;
}

QString stripTerminator(const QString& statement)
{
    if (sql::isPlsqlBlock(statement)) return statement;
    QString s = statement;
    while (!s.isEmpty() && s.back().isSpace()) s.chop(1);
    // For example "select 1 ;  " becomes "select 1": trailing blanks go first so the ";" is last.
    if (endsWithSemicolon(s)) {
        s.chop(1);
        while (!s.isEmpty() && s.back().isSpace()) s.chop(1);
    }
    return s;
}

QString formatCell(const QVariant& value, const data::ColumnType& type)
{
    // Null is checked before any conversion, so it prints as an empty cell.
    if (data::isNull(value)) return {};
    QString text;
    // A nameless field of the column's type gives the field text, for example for dates.
    data::Field field(QString(), type);
    try {
        field.setValue(value);
        text = field.asString();
    } catch (const Exception&) {
        text = data::valueToString(value);  // a value the column type does not fit
    }
    QString out;
    out.reserve(text.size());
    // Doubling the backslash keeps an escaped "\t" apart from a real backslash followed by "t".
    for (QChar c : text) {
        if (c == QLatin1Char('\\')) out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\t')) out += QLatin1String("\\t");
        else if (c == QLatin1Char('\n')) out += QLatin1String("\\n");
        else if (c == QLatin1Char('\r')) out += QLatin1String("\\r");
        else out += c;
    }
    return out;
}

bool Shell::execute(const QString& statement)
{
    const QString text = stripTerminator(statement);
    const data::Params noBinds;
    try {
        data::StatementLease st = conn_.acquire(text);
        st->execute(noBinds);
        if (st->returnsRows()) {
            const auto& cols = st->columns();
            QStringList header;
            for (const auto& c : cols) header << c.name;
            out_ << header.join(QLatin1Char('\t')) << '\n';
            std::vector<QVariant> row;
            while (st->fetch(row)) {
                QStringList cells;
                for (size_t i = 0; i < cols.size(); ++i)
                    cells << formatCell(i < row.size() ? row[i] : QVariant(), cols[i].type);
                out_ << cells.join(QLatin1Char('\t')) << '\n';
            }
        }
        // Queries are traced with zero affected rows; other statements with their row count.
        conn_.traceStatement(text, st.get(), noBinds, st->returnsRows() ? 0 : st->rowsAffected());
    } catch (const Exception& e) {
        // Only the first non-blank line, trimmed, names the failing statement.
        err_ << "Error in: " << firstLine(statement) << '\n' << e.message() << '\n';
        err_.flush();
        out_.flush();
        ++failures_;
        return false;
    }
    out_.flush();
    return true;
}

int Shell::runScript(QTextStream& in)
{
    StatementReader reader;
    QString line;
    while (in.readLineInto(&line)) {
        // The result of execute is not checked here; failures_ carries it to the exit status.
        if (auto st = reader.addLine(line)) execute(*st);
    }
    // Text left without a terminator at the end of input still runs.
    if (auto st = reader.finish()) execute(*st);
    return failures_ > 0 ? 1 : 0;
}

}  // namespace arven::tools
