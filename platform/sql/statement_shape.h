#pragma once
// The shape of a statement kept in the database, read as tokens (comments
// and text literals are skipped, so a ';' or a keyword inside them counts
// for nothing): whether a stored text is the one query its caller is about
// to open, or the one CREATE of a temporary table that every session runs.
// A stored text is data; it runs only in the form its caller expects.
#include <QString>

namespace arven::sql {

struct QueryShape {
    enum class Verdict {
        OneQuery,           // SELECT ... or WITH ... SELECT ..., possibly in parentheses
        Empty,              // nothing but blanks and comments
        NotAQuery,          // a block, DML, DDL, a call...: `detail` is its first word
        SeveralStatements,  // a ';' with more after it
        ChangesData,        // a query that writes or locks: `detail` is the word
        Unreadable,         // the lexer's error in `detail`
    };
    Verdict verdict = Verdict::Empty;
    QString detail;
};

// One query: it starts with SELECT or WITH (after any opening parentheses),
// holds no ';' but one at its very end, and none of the words INSERT,
// UPDATE, DELETE, MERGE, INTO, LOCK nor FOR SHARE (on PostgreSQL a WITH may
// hold a data-changing statement, SELECT INTO creates a table, and a
// FOR UPDATE / FOR SHARE query locks rows).
QueryShape queryShape(const QString& text);

// Whether `ddl` is one CREATE TEMP / TEMPORARY / GLOBAL TEMPORARY TABLE
// statement, optionally IF NOT EXISTS, creating the table named `table`
// (written as that one quoted name, as the translator writes it) from a
// parenthesised column list, optionally followed by ON COMMIT PRESERVE ROWS
// or ON COMMIT DELETE ROWS, and nothing else.
bool isTemporaryTableDdl(const QString& ddl, const QString& table);
// The error both drivers raise for a stored temporary-table text that is
// not that statement: it names the table and says the text was not run.
QString refusedTemporaryTable(const QString& table);

}  // namespace arven::sql
