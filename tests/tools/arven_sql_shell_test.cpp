// The SQL shell: how input splits into statements, how values print, and
// the whole tool on a real database file.
#include "tools/arven-sql/shell.h"

#include "platform/data/connection.h"
#include "platform/sqlite/sqlite_driver.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QProcess>
#include <QFileInfo>
#include <QTemporaryDir>

using arven::data::ColumnType;
using arven::data::FieldType;
using arven::tools::StatementReader;

namespace {

// Feeds the input to one StatementReader line by line and keeps each statement that addLine
// completes. It then asks finish for any statement left unterminated at the end.
QStringList split(const QString& input)
{
    StatementReader reader;
    QStringList out;
    for (const QString& line : input.split(QLatin1Char('\n')))
        if (auto s = reader.addLine(line)) out << *s;
    if (auto s = reader.finish()) out << *s;
    return out;
}

TEST(ArvenSqlReader, SplitsStatementsAsSqlPlusDoes)
{
    struct Case { const char* input; QStringList expected; };
    // A line holding only / ends a statement and is not part of it, while a ; at a line end stays
    // in the text. A ; inside a literal or after -- ends nothing, and a BEGIN or DECLARE block
    // ends only at /. Blank runs produce nothing, and a / after a statement already ended by ;
    // does not run it again.
    const Case cases[] = {
        {"SELECT 1 FROM DUAL\n/\nSELECT 2 FROM DUAL\n/", {"SELECT 1 FROM DUAL", "SELECT 2 FROM DUAL"}},
        {"SELECT 1\n  FROM DUAL;\nSELECT 2 FROM DUAL;", {"SELECT 1\n  FROM DUAL;", "SELECT 2 FROM DUAL;"}},
        {"SELECT 1 FROM DUAL\n;", {"SELECT 1 FROM DUAL\n;"}},                          // ";" on its own line
        {"SELECT 'a;\nb' FROM DUAL;", {"SELECT 'a;\nb' FROM DUAL;"}},                 // ";" inside a literal
        {"SELECT 1 -- no end;\nFROM DUAL;", {"SELECT 1 -- no end;\nFROM DUAL;"}},     // ";" inside a comment
        {"BEGIN\n  NULL;\nEND;\n/", {"BEGIN\n  NULL;\nEND;"}},                          // a block ends only at "/"
        {"DECLARE v NUMBER;\nBEGIN v := 1;\nEND;\n /", {"DECLARE v NUMBER;\nBEGIN v := 1;\nEND;"}},
        {"\n\n/\nSELECT 1 FROM DUAL;\n/\n", {"SELECT 1 FROM DUAL;"}},                // no empty runs, no re-run
        {"SELECT 1 FROM DUAL;\r\n", {"SELECT 1 FROM DUAL;"}},                          // CRLF input
        {"SELECT 3 FROM DUAL", {"SELECT 3 FROM DUAL"}},                                // unterminated at the end
        {"-- only a comment\n/", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(split(QString::fromLatin1(c.input)), c.expected) << c.input;
}

TEST(ArvenSqlReader, StripsOnlyThePlainStatementTerminator)
{
    // Trailing blanks and one final ; are removed. A ; inside quotes stays, and a block keeps the
    // ; after its END.
    EXPECT_EQ(arven::tools::stripTerminator(QStringLiteral("SELECT 1 FROM DUAL ;  ")), QStringLiteral("SELECT 1 FROM DUAL"));
    EXPECT_EQ(arven::tools::stripTerminator(QStringLiteral("SELECT ';' FROM DUAL")), QStringLiteral("SELECT ';' FROM DUAL"));
    EXPECT_EQ(arven::tools::stripTerminator(QStringLiteral("BEGIN NULL; END;")), QStringLiteral("BEGIN NULL; END;"));
}

TEST(ArvenSqlFormat, PrintsValuesAsFieldTextOnOneLine)
{
    struct Case { QVariant value; FieldType type; const char* expected; };
    // A null prints empty and a midnight date-time shows only the date. Tab, newline and backslash
    // are written as escapes, so each row stays on one line.
    const Case cases[] = {
        {QVariant(), FieldType::String, ""},
        {QVariant(QDateTime(QDate(2024, 12, 13), QTime())), FieldType::DateTime, "13/12/2024"},
        {QVariant(QDateTime(QDate(2024, 12, 13), QTime(10, 30, 5))), FieldType::DateTime, "13/12/2024 10:30:05"},
        {QVariant(2.5), FieldType::Float, "2.5"},
        {QVariant(qint64(12)), FieldType::Integer, "12"},
        {QVariant(QStringLiteral("a\tb\nc\\d")), FieldType::String, "a\\tb\\nc\\\\d"},
        {QVariant(QStringLiteral("São")), FieldType::String, "São"},
    };
    for (const Case& c : cases) {
        ColumnType t;
        t.type = c.type;
        EXPECT_EQ(arven::tools::formatCell(c.value, t), QString::fromUtf8(c.expected)) << c.expected;
    }
}

// Runs the tool itself: standard input or -e, stdout, stderr and exit status.
struct ToolRun {
    int status = -1;
    QString out;
    QString err;
};

// The script goes to standard input. Closing the write channel gives the tool end of input, so it
// can finish.
ToolRun runTool(const QStringList& args, const QString& input = {})
{
    QProcess p;
    p.start(QStringLiteral(ARVEN_SQL_BINARY), args);
    p.write(input.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

TEST(ArvenSqlTool, RunsAScriptOnANewFileAndReportsFailures)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("shell.db"));
    // A mistyped file is not found and not made; --create makes it.
    const ToolRun missing = runTool({db, QStringLiteral("-e"), QStringLiteral("SELECT 1 FROM DUAL")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("ORA-12154: database not found: ") + db)) << missing.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(db));
    const ToolRun first = runTool({db, QStringLiteral("--create")}, QStringLiteral(
        "CREATE TABLE ARVEN_PEC.LOTE (ID NUMBER(8), NOME VARCHAR2(20), DATA DATE);\n"
        "INSERT INTO ARVEN_PEC.LOTE VALUES (1, 'D''AVILA', TO_DATE('13/12/2024', 'DD/MM/YYYY'))\n"
        "/\n"
        "INSERT INTO ARVEN_PEC.LOTE (ID) VALUES (2);\n"
        "BEGIN\n  UPDATE ARVEN_PEC.LOTE SET NOME = 'x' WHERE ID = 99;\n  IF SQL%ROWCOUNT = 0 THEN\n"
        "    UPDATE ARVEN_PEC.LOTE SET NOME = 'segundo' WHERE ID = 2;\n  END IF;\nEND;\n/\n"
        "SELECT ID, NOME, DATA \"Data\" FROM ARVEN_PEC.LOTE ORDER BY ID;\n"
        "SELECT * FROM NAO_EXISTE\n  WHERE 1 = 1;\n"
        "select count(*) n from arven_pec.lote;\n"));
    // The status is 1 because the NAO_EXISTE query fails, yet the count statement after it still
    // runs and prints.
    EXPECT_EQ(first.status, 1);  // one statement failed
    // Each query prints a tab-separated header followed by its rows. The quoted alias "Data" keeps
    // its case, the unquoted n prints as N, the date shows as 13/12/2024, and row 2's null DATA
    // prints empty. The block found no row 99, so it named row 2 'segundo'.
    EXPECT_EQ(first.out, QStringLiteral("ID\tNOME\tData\n1\tD'AVILA\t13/12/2024\n2\tsegundo\t\nN\n2\n"));
    EXPECT_TRUE(first.err.contains(QStringLiteral("SELECT * FROM NAO_EXISTE"))) << first.err.toStdString();
    // The error echoes only the first line of the failing statement.
    EXPECT_FALSE(first.err.contains(QStringLiteral("WHERE 1 = 1"))) << "only the first line is quoted";

    // The file kept the data; -e runs one statement and succeeds.
    const ToolRun again = runTool({db, QStringLiteral("-e"), QStringLiteral("SELECT NOME FROM ARVEN_PEC.LOTE WHERE ID = 1;")});
    EXPECT_EQ(again.status, 0) << again.err.toStdString();
    EXPECT_EQ(again.out, QStringLiteral("NOME\nD'AVILA\n"));
    EXPECT_EQ(runTool({db, QStringLiteral("-e"), QStringLiteral("DELETE NAO_EXISTE")}).status, 1);
    EXPECT_EQ(runTool({}).status, 2);  // usage
    // Combining --create with --user X is a usage error, status 2.
    EXPECT_EQ(runTool({db, QStringLiteral("--create"), QStringLiteral("--user"), QStringLiteral("X")}).status, 2);
}

}  // namespace
