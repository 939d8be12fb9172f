#pragma once
// Case files: statements and the rows or error they must give on a real
// database, one .test file per construct or window area (format in
// tests/sql/cases/README.md). The parser and the comparisons live here; each
// test program says how a case's database is made and how it runs a statement.
#include "tests/support/backend.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QVariant>
#include <ostream>
#include <utility>
#include <vector>

namespace arven::cases {

struct CaseParam {
    QString name;    // without the leading colon
    QVariant value;  // invalid for NULL; QString, qlonglong, double or QDateTime
};

// What the rows of a query must be. A header of "..." leaves the column names
// unchecked; a row ending in "..." leaves its further columns unchecked; a
// last line "..." allows further rows.
struct Expectation {
    bool given = false;
    int line = 0;
    bool anyNames = false;
    QStringList header;
    std::vector<QStringList> rows;  // cells; "=" prefix: exact text (was quoted)
    std::vector<bool> openRows;     // per row: further columns allowed
    bool moreRows = false;
    QStringList types;              // empty: not checked
};

// The engine a case runs on. A case may give one backend its own error or
// rows where that engine differs ("error postgresql:", "expect postgresql:",
// "types postgresql:") or say why it does not hold there ("skip postgresql:").
using testing_backend::Backend;

struct BackendVariant {
    QString error;       // replaces the case's error: when given
    Expectation expect;  // replaces the case's expect: when given
    QString skip;        // the reason the case does not run on this backend
};

struct Case {
    QString file;     // file name, e.g. "rownum.test"
    QString name;     // as written after "==="
    QString testName; // the name GoogleTest shows
    int line = 0;
    QString problem;  // "file:line: what is wrong"; the case then fails with it
    QStringList setup;
    QStringList statements;  // all but the last run first; the last is checked
    std::vector<CaseParam> params;
    Expectation expect;      // the last statement's rows
    QString error;           // the last statement must fail with this in the message
    QString check;           // a query run after the statements
    Expectation checkExpect;
    BackendVariant postgres;
};

void PrintTo(const Case& c, std::ostream* os);

// The rows a statement gave, as the database reports them.
struct CaseResult {
    QStringList columns;
    QStringList types;  // field type names; empty when the database cannot tell
    std::vector<std::vector<QVariant>> rows;
};

// The database a case runs on; made fresh for each case by the test program.
class CaseDatabase {
public:
    virtual ~CaseDatabase() = default;
    // Runs a statement of the case's setup:. Throws on error.
    virtual void setUp(const QString& sql) { execute(sql, {}); }
    // Runs a statement before the checked one. Throws on error.
    virtual void execute(const QString& sql, const std::vector<CaseParam>& params) = 0;
    // Runs the checked statement or a check query; `wantRows` says the case
    // expects rows (a query is opened) rather than a command. Throws on error.
    virtual CaseResult run(const QString& sql, const std::vector<CaseParam>& params, bool wantRows) = 0;
    // The text last sent to the engine, for failure messages.
    virtual QString lastSent() const = 0;
};

// Statements of a text: each ended by a line holding only "/" (optional
// after the last); "{CR}" at a line's end joins it to the next with a
// carriage return.
QStringList splitStatements(const QStringList& lines);

// The cases of one file of `folder`. A missing or empty file, text outside a
// case or a malformed case gives a case whose problem makes it fail. Records
// the file as run, for expectEveryFileRuns.
std::vector<Case> loadCaseFile(const QString& folder, const QString& stem);

// Fails unless `folder` holds .test files and each one was loaded.
void expectEveryFileRuns(const QString& folder);

// The statements of the folder's setup.sql (empty when it has none).
QStringList folderSetup(const QString& folder);

// Runs a case on its fresh database and reports each difference.
void runCase(const Case& c, CaseDatabase& db, Backend backend = Backend::Sqlite);

std::string caseTestName(const ::testing::TestParamInfo<Case>& info);

}  // namespace arven::cases

// One parameterised instance per case file: its tests are named
// <stem>/<Suite>.Runs/<case>.
#define ARVEN_CASE_FILE(Suite, folder, stem)                                                                  \
    INSTANTIATE_TEST_SUITE_P(stem, Suite, ::testing::ValuesIn(::arven::cases::loadCaseFile(folder, #stem)), \
                             ::arven::cases::caseTestName)
