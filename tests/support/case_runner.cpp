// Case files: the parser, the folder check and the comparison of a case's
// rows or error with what the database gave.
#include "tests/support/case_runner.h"

#include "platform/data/value.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>
#include <map>
#include <set>

namespace arven::cases {
namespace {

// This maps each folder to the stems loadCaseFile was asked for. The map is a function-local
// static, so it is built on first use even when that use comes during static initialisation.
std::map<QString, std::set<QString>>& loadedFiles()
{
    static std::map<QString, std::set<QString>> files;
    return files;
}

// A buffered line keeps its raw text and its 1-based number, so problems can point at the file
// line.
struct Line {
    QString text;
    int number = 0;
};

// Cells separated by |; a cell in single quotes is exact ('' for a quote) and
// gets a "=" prefix, others are trimmed.
QStringList splitCells(const QString& line)
{
    // A quote toggles a state in which '|' is kept as text. The quotes themselves stay in cur
    // until the final pass decides whether a cell is quoted.
    QStringList cells;
    QString cur;
    bool inQuote = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (c == QLatin1Char('\'')) {
            // Inside quotes, a doubled quote is kept as two quotes and does not end the quote, so
            // 'a''b' stays one quoted cell.
            if (inQuote && i + 1 < line.size() && line[i + 1] == QLatin1Char('\'')) {
                cur += QLatin1String("''");
                ++i;
                continue;
            }
            inQuote = !inQuote;
            cur += c;
        } else if (c == QLatin1Char('|') && !inQuote) {
            cells << cur;
            cur.clear();
        } else {
            cur += c;
        }
    }
    cells << cur;
    // Each cell is trimmed first and then unquoted, so spaces inside quotes survive. For example,
    // " 'a | b' | 12 " gives "=a | b" and "12".
    for (QString& s : cells) {
        s = s.trimmed();
        // The size check of at least 2 keeps a cell that is just one quote from being read as an
        // empty exact cell.
        if (s.size() >= 2 && s.startsWith(QLatin1Char('\'')) && s.endsWith(QLatin1Char('\'')))
            s = QStringLiteral("=") + s.mid(1, s.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
    }
    return cells;
}

// NULL, DATE 'yyyy-mm-dd[ hh:mm:ss]', 'text' ('' for a quote), 12, 2.5.
bool parseValue(const QString& text, QVariant& out)
{
    // The forms are tried in a fixed order: NULL, DATE, quoted text, integer, then decimal.
    // Anything else, such as "1e3" or "+5", returns false.
    const QString t = text.trimmed();
    if (t == QLatin1String("NULL")) {
        out = QVariant();
        return true;
    }
    static const QRegularExpression date(QStringLiteral("^DATE '(\\d{4}-\\d{2}-\\d{2})( \\d{2}:\\d{2}:\\d{2})?'$"));
    if (const auto m = date.match(t); m.hasMatch()) {
        const QDate d = QDate::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd"));
        const QTime tm = m.captured(2).isEmpty() ? QTime(0, 0) : QTime::fromString(m.captured(2).trimmed(), QStringLiteral("HH:mm:ss"));
        // A string that fits the DATE pattern but not the calendar, such as month 13, is refused.
        // A date without a time becomes midnight.
        if (!d.isValid() || !tm.isValid()) return false;
        out = QDateTime(d, tm);
        return true;
    }
    // Inside the quotes only doubled quotes may appear, so "'it''s'" gives it's.
    static const QRegularExpression text1(QStringLiteral("^'((?:[^']|'')*)'$"));
    if (const auto m = text1.match(t); m.hasMatch()) {
        out = m.captured(1).replace(QLatin1String("''"), QLatin1String("'"));
        return true;
    }
    static const QRegularExpression integer(QStringLiteral("^-?\\d+$"));
    if (integer.match(t).hasMatch()) {
        // Integers come out as qlonglong, which bindParams binds with setAsInteger. Decimals come
        // out as double and bind with setAsFloat.
        out = t.toLongLong();
        return true;
    }
    static const QRegularExpression decimal(QStringLiteral("^-?\\d+\\.\\d+$"));
    if (decimal.match(t).hasMatch()) {
        out = t.toDouble();
        return true;
    }
    return false;
}

// ASCII letters and digits are kept, and each run of other characters becomes one underscore,
// trimmed at both ends. For example, "NVL: null + 1" gives "NVL_null_1". An all-symbol name gives
// an empty string, which finishCase replaces.
QString testNameOf(const QString& name)
{
    QString out;
    for (const QChar c : name) {
        const bool word = c.unicode() < 128 && c.isLetterOrNumber();
        if (word) out += c;
        else if (!out.endsWith(QLatin1Char('_'))) out += QLatin1Char('_');
    }
    while (out.endsWith(QLatin1Char('_'))) out.chop(1);
    while (out.startsWith(QLatin1Char('_'))) out.remove(0, 1);
    return out;
}

// The parser works line by line. A "=== name" line opens a case, a header line closes the open
// section and starts the next, and other lines are buffered in buf_ until finishSection turns them
// into fields of cur_. cur_ points into cases_, so finishCase clears it before the next
// emplace_back can move the vector's elements.
class FileParser {
public:
    explicit FileParser(QString fileName) : file_(std::move(fileName)) {}

    // Each line is fed with its 1-based number, then the last case is closed. cases_ is moved out,
    // so a parser serves one parse.
    std::vector<Case> parse(const QStringList& lines)
    {
        for (int i = 0; i < lines.size(); ++i) feed(lines[i], i + 1);
        finishCase();
        return std::move(cases_);
    }

    QString fileProblem;  // text before the first case

private:
    // Sections that hold lines below their header. error: and skip: are not here, because they
    // take their text on the header line and close at once.
    enum class Section { None, Setup, Sql, Params, Expect, Types, Check };

    void problem(int line, const QString& what)
    {
        // Only the first problem of a case is kept, as file:line: text. With no case open the
        // problem is dropped, since fileProblem covers that case.
        if (cur_ && cur_->problem.isEmpty()) cur_->problem = QStringLiteral("%1:%2: %3").arg(file_).arg(line).arg(what);
    }

    void feed(const QString& raw, int number)
    {
        // Only a '#' in the first column marks a comment line. An indented '#' is content.
        if (raw.startsWith(QLatin1Char('#'))) return;
        // A new case closes the previous one, then resets all per-case state: section, check and
        // variant flags, and the seen roles.
        if (raw.startsWith(QLatin1String("=== "))) {
            finishCase();
            cur_ = &cases_.emplace_back();
            cur_->file = file_;
            cur_->name = raw.mid(4).trimmed();
            cur_->line = number;
            section_ = Section::None;
            afterCheck_ = false;
            variant_ = false;
            seen_.clear();
            if (cur_->name.isEmpty()) problem(number, QStringLiteral("a case without a name"));
            return;
        }
        const QString t = raw.trimmed();
        // Before the first case, only blank lines are allowed, and the first other line becomes
        // the file's problem.
        if (!cur_) {
            if (!t.isEmpty() && fileProblem.isEmpty())
                fileProblem = QStringLiteral("%1:%2: text before the first case (\"=== name\")").arg(file_).arg(number);
            return;
        }
        // The header pattern is a lowercase word, an optional " postgresql", a colon, and the rest
        // of the line. For example, "expect postgresql:" is a variant header.
        static const QRegularExpression header(QStringLiteral("^([a-z]+)( postgresql)?:(.*)$"));
        if (const auto m = header.match(t); m.hasMatch()) {
            const QString word = m.captured(1);
            const QString rest = m.captured(3).trimmed();
            // Variant headers are limited to four words. Anything else, such as "sql postgresql:",
            // is reported.
            if (!m.captured(2).isEmpty()) {
                static const QStringList variants = {QStringLiteral("error"), QStringLiteral("expect"),
                                                     QStringLiteral("types"), QStringLiteral("skip")};
                if (!variants.contains(word)) {
                    problem(number, QStringLiteral("\"%1 postgresql:\" is not a section (only error, expect, types, skip)").arg(word));
                    return;
                }
                finishSection();
                variant_ = true;
                startSection(word, rest, number);
                return;
            }
            // A plain header ends any variant state, so lines under it go to the shared fields
            // again.
            variant_ = false;
            static const QStringList known = {QStringLiteral("setup"), QStringLiteral("sql"),   QStringLiteral("params"),
                                              QStringLiteral("expect"), QStringLiteral("types"), QStringLiteral("check"),
                                              QStringLiteral("error")};
            if (known.contains(word)) {
                finishSection();
                startSection(word, rest, number);
                return;
            }
            // An unknown word with text after the colon is treated as an ordinary line and falls
            // through to be buffered, so a content line such as "a: b" inside a section is kept.
            if (rest.isEmpty()) {
                problem(number, QStringLiteral("unknown section \"%1:\"").arg(word));
                return;
            }
        }
        // Blank lines between sections are allowed. Other text with no open section is reported.
        if (section_ == Section::None) {
            if (!t.isEmpty()) problem(number, QStringLiteral("text outside a section"));
            return;
        }
        // The raw line is kept, not the trimmed one, so SQL keeps its indentation and splitCells
        // sees the original text.
        buf_.push_back({raw, number});
    }

    void startSection(const QString& word, const QString& rest, int number)
    {
        // The role separates duplicates by meaning: "expect", "check expect" and "expect
        // postgresql" are different roles, so each may appear once. afterCheck_ is already set
        // here because finishSection ran for check: before this header.
        const QString role = variant_ ? word + QStringLiteral(" postgresql")
                             : (afterCheck_ && (word == QLatin1String("expect") || word == QLatin1String("types")))
                                 ? QStringLiteral("check ") + word
                                 : word;
        if (seen_.contains(role)) problem(number, QStringLiteral("a second \"%1:\"").arg(word));
        seen_ << role;
        sectionLine_ = number;
        // skip: and error: take their value from the header line and leave no section open.
        if (word == QLatin1String("skip")) {
            if (rest.isEmpty()) problem(number, QStringLiteral("\"skip postgresql:\" without its reason"));
            cur_->postgres.skip = rest;
            section_ = Section::None;
            return;
        }
        if (word == QLatin1String("error")) {
            if (rest.isEmpty()) problem(number, QStringLiteral("\"error:\" without the text of the error"));
            (variant_ ? cur_->postgres.error : cur_->error) = rest;
            section_ = Section::None;
            return;
        }
        if (!rest.isEmpty()) problem(number, QStringLiteral("text after \"%1:\" (its lines go below it)").arg(word));
        if (word == QLatin1String("setup")) section_ = Section::Setup;
        else if (word == QLatin1String("sql")) section_ = Section::Sql;
        else if (word == QLatin1String("params")) section_ = Section::Params;
        else if (word == QLatin1String("expect")) section_ = Section::Expect;
        else if (word == QLatin1String("types")) section_ = Section::Types;
        else section_ = Section::Check;
    }

    // The buffered raw texts, in file order, without their line numbers.
    QStringList texts() const
    {
        QStringList out;
        for (const Line& l : buf_) out << l.text;
        return out;
    }

    // The variant check comes first, so an "expect postgresql:" after check: still goes to the
    // PostgreSQL expectation and not to checkExpect.
    Expectation& target()
    {
        if (variant_) return cur_->postgres.expect;
        return afterCheck_ ? cur_->checkExpect : cur_->expect;
    }

    // Buffered lines are turned into the field of the closing section. The section and buffer are
    // then reset, so calling this again does nothing.
    void finishSection()
    {
        switch (section_) {
        case Section::None:
            break;
        case Section::Setup:
            cur_->setup = splitStatements(texts());
            break;
        case Section::Sql:
            cur_->statements = splitStatements(texts());
            break;
        case Section::Check: {
            const QStringList s = splitStatements(texts());
            // check: must hold exactly one statement. afterCheck_ is set even when it does not, so
            // the expect: that follows is still read as the check's.
            if (s.size() != 1) problem(sectionLine_, QStringLiteral("\"check:\" holds one query"));
            else cur_->check = s.first();
            afterCheck_ = true;
            break;
        }
        case Section::Params: {
            // The leading colon is optional, so ":ID = 12" and "ID=12" both give name ID with the
            // value qlonglong 12.
            static const QRegularExpression param(QStringLiteral("^:?([A-Za-z0-9_]+)\\s*=(.*)$"));
            for (const Line& l : buf_) {
                if (l.text.trimmed().isEmpty()) continue;
                const auto m = param.match(l.text.trimmed());
                QVariant v;
                // A line that is not a parameter, or whose value parseValue refuses, is reported
                // and skipped. The case keeps its other parameters.
                if (!m.hasMatch() || !parseValue(m.captured(2), v)) {
                    problem(l.number, QStringLiteral("a parameter is \":NAME = value\" (value: 'text', 12, 2.5, "
                                                     "DATE 'yyyy-mm-dd[ hh:mm:ss]' or NULL)"));
                    continue;
                }
                cur_->params.push_back({m.captured(1), v});
            }
            break;
        }
        case Section::Types: {
            Expectation& e = target();
            for (const Line& l : buf_) {
                if (l.text.trimmed().isEmpty()) continue;
                // A second non-blank line is reported, and the last line read wins.
                if (!e.types.isEmpty()) problem(l.number, QStringLiteral("\"types:\" holds one line"));
                e.types = splitCells(l.text);
            }
            if (e.types.isEmpty()) problem(sectionLine_, QStringLiteral("\"types:\" without its line"));
            break;
        }
        case Section::Expect:
            parseExpect(target());
            break;
        }
        section_ = Section::None;
        buf_.clear();
    }

    // The first non-blank line is the header, or "..." to accept any column names. After it come
    // rows, optionally ended by "(no rows)" or a lone "...", which allows more rows than listed.
    void parseExpect(Expectation& e)
    {
        e.given = true;
        e.line = sectionLine_;
        bool haveHeader = false;
        bool ended = false;  // after "(no rows)" or a final "..."
        for (const Line& l : buf_) {
            const QString t = l.text.trimmed();
            if (t.isEmpty()) continue;
            if (!haveHeader) {
                haveHeader = true;
                if (t == QLatin1String("...")) {
                    e.anyNames = true;
                } else {
                    e.header = splitCells(l.text);
                    // Header cells lose their "=" marker, because column names compare as plain
                    // joined text.
                    for (QString& h : e.header)
                        if (h.startsWith(QLatin1Char('='))) h = h.mid(1);
                }
                continue;
            }
            if (ended) {
                problem(l.number, QStringLiteral("a row after \"(no rows)\" or the closing \"...\""));
                continue;
            }
            if (t == QLatin1String("(no rows)")) {
                if (!e.rows.empty()) problem(l.number, QStringLiteral("\"(no rows)\" after rows"));
                ended = true;
                continue;
            }
            if (t == QLatin1String("...")) {
                e.moreRows = true;
                ended = true;
                continue;
            }
            QStringList cells = splitCells(l.text);
            // A trailing "..." cell marks an open row, in which only the leading cells listed are
            // compared. The size check of more than 1 leaves a lone "..." to the branch above.
            const bool open = cells.size() > 1 && cells.last() == QLatin1String("...");
            if (open) cells.removeLast();
            // An open row may have fewer cells than the header, a closed row exactly as many. For
            // example, under "A | B | C", the row "1 | ..." passes and "1 | 2" is reported.
            if (!e.anyNames && (open ? cells.size() > e.header.size() : cells.size() != e.header.size()))
                problem(l.number, QStringLiteral("%1 cells under a header of %2").arg(cells.size()).arg(e.header.size()));
            e.rows.push_back(cells);
            e.openRows.push_back(open);
        }
        if (!haveHeader) problem(sectionLine_, QStringLiteral("\"expect:\" without its header line"));
    }

    // The last section is flushed, then the rules between sections are checked, and finally a test
    // name is set that is unique within the file.
    void finishCase()
    {
        if (!cur_) return;
        finishSection();
        if (cur_->statements.isEmpty()) problem(cur_->line, QStringLiteral("a case without \"sql:\""));
        if (!cur_->check.isEmpty() && !cur_->checkExpect.given)
            problem(cur_->line, QStringLiteral("\"check:\" without the \"expect:\" of its rows"));
        if (!cur_->error.isEmpty() && !cur_->check.isEmpty())
            problem(cur_->line, QStringLiteral("\"error:\" and \"check:\" together (a refused statement changes nothing to check)"));
        cur_->testName = testNameOf(cur_->name);
        // A name with no ASCII letters or digits becomes line_N, after the line of its "===".
        if (cur_->testName.isEmpty()) cur_->testName = QStringLiteral("line_%1").arg(cur_->line);
        for (const Case& other : cases_) {
            // An earlier case with the same test name is reported, and this one gets "_line_N"
            // appended, so the suite still registers distinct names while the case fails.
            if (&other == cur_ || other.testName != cur_->testName) continue;
            problem(cur_->line, QStringLiteral("the case name repeats the one at line %1").arg(other.line));
            cur_->testName += QStringLiteral("_line_%1").arg(cur_->line);
            break;
        }
        cur_ = nullptr;
    }

    QString file_;
    std::vector<Case> cases_;
    Case* cur_ = nullptr;
    Section section_ = Section::None;
    int sectionLine_ = 0;
    bool afterCheck_ = false;
    bool variant_ = false;  // the section is a backend's own ("... postgresql:")
    QStringList seen_;
    std::vector<Line> buf_;
};

// A pseudo-case that carries only a problem. runCase fails it at once, so a broken file still
// shows up as a failing test.
Case brokenFile(const QString& file, const QString& testName, const QString& problem)
{
    Case c;
    c.file = file;
    c.name = testName;
    c.testName = testName;
    c.problem = problem;
    return c;
}

QString cellText(const QVariant& v)
{
    // Each value becomes text the way expected cells are written. A date-time always shows its
    // seconds, so a date is expected as "2024-12-13 00:00:00".
    if (data::isNull(v)) return QStringLiteral("NULL");
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return data::valueToString(v);
}

QString shownExpected(const QStringList& cells, bool open)
{
    QStringList out;
    // Exact cells are put back in quotes, so the failure message reads as the case file wrote
    // them.
    for (const QString& c : cells) out << (c.startsWith(QLatin1Char('=')) ? QLatin1Char('\'') + c.mid(1) + QLatin1Char('\'') : c);
    if (open) out << QStringLiteral("...");
    return out.join(QStringLiteral(" | "));
}

// Names and types are compared as " | "-joined text. Rows are compared pairwise up to the shorter
// list, and the count is checked separately, so a missing row gives one count failure instead of a
// failure per cell.
void compare(const CaseResult& got, const Expectation& e, const QString& what, const QString& sent)
{
    SCOPED_TRACE(QStringLiteral("%1 (expect: at line %2)\nsent as: %3").arg(what).arg(e.line).arg(sent).toStdString());
    if (!e.anyNames) {
        EXPECT_EQ(got.columns.join(QStringLiteral(" | ")).toStdString(), e.header.join(QStringLiteral(" | ")).toStdString())
            << "column names";
    }
    if (!e.types.isEmpty()) {
        if (got.types.isEmpty()) {
            // A database that returns no type names cannot satisfy a "types:" line, so the case
            // fails instead of passing silently.
            ADD_FAILURE() << "this database does not report field types; the case cannot check \"types:\"";
        } else {
            EXPECT_EQ(got.types.join(QStringLiteral(" | ")).toStdString(), e.types.join(QStringLiteral(" | ")).toStdString())
                << "field types";
        }
    }
    for (size_t r = 0; r < got.rows.size() && r < e.rows.size(); ++r) {
        const QStringList& exp = e.rows[r];
        QStringList actual;
        for (const QVariant& v : got.rows[r]) actual << cellText(v);
        // An open row only needs at least as many actual cells as listed. A closed row needs
        // exactly as many.
        bool ok = e.openRows[r] ? actual.size() >= exp.size() : actual.size() == exp.size();
        for (qsizetype i = 0; ok && i < exp.size(); ++i)
            ok = actual[i] == (exp[i].startsWith(QLatin1Char('=')) ? exp[i].mid(1) : exp[i]);
        QStringList shown;
        for (const QString& a : actual) shown << QLatin1Char('\'') + a + QLatin1Char('\'');
        EXPECT_TRUE(ok) << "row " << r + 1 << ": got " << shown.join(QStringLiteral(" | ")).toStdString() << "\nexpected "
                        << shownExpected(exp, e.openRows[r]).toStdString();
    }
    if (e.moreRows) {
        // A final "..." only asks for at least the listed rows.
        EXPECT_GE(got.rows.size(), e.rows.size()) << "row count";
    } else {
        EXPECT_EQ(got.rows.size(), e.rows.size()) << "row count";
    }
}

}  // namespace

void PrintTo(const Case& c, std::ostream* os)
{
    *os << (c.line ? QStringLiteral("%1:%2 %3").arg(c.file).arg(c.line).arg(c.name) : c.file + QLatin1Char(' ') + c.name).toStdString();
}

// A line holding only "/" ends a statement. Blank statements are dropped, and each kept statement
// keeps a newline after every line. For example, "SELECT 1", "/", "SELECT 2" gives two statements.
QStringList splitStatements(const QStringList& lines)
{
    QStringList out;
    QString cur;
    auto flush = [&] {
        // "{CR}" at the end of a line turns that line break into a carriage return. This lets a
        // case put a \r into a statement's text.
        if (!cur.trimmed().isEmpty()) out << cur.replace(QLatin1String("{CR}\n"), QLatin1String("\r"));
        cur.clear();
    };
    for (const QString& l : lines) {
        if (l.trimmed() == QLatin1String("/")) flush();
        else cur += l + QLatin1Char('\n');
    }
    flush();
    return out;
}

std::vector<Case> loadCaseFile(const QString& folder, const QString& stem)
{
    // The stem is recorded before the file is read, so a missing file still counts as registered
    // and fails as missing_file instead of being reported by EveryFileRuns.
    loadedFiles()[folder].insert(stem);
    const QString name = stem + QStringLiteral(".test");
    QFile file(folder + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {brokenFile(name, QStringLiteral("missing_file"), QStringLiteral("cannot read %1").arg(file.fileName()))};
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    FileParser parser(name);
    std::vector<Case> cases = parser.parse(in.readAll().split(QLatin1Char('\n')));
    // The file-level problem becomes a failing case of its own, named file_header.
    if (!parser.fileProblem.isEmpty()) cases.push_back(brokenFile(name, QStringLiteral("file_header"), parser.fileProblem));
    // A file with no case at all still gives one failing test, named no_case.
    if (cases.empty()) cases.push_back(brokenFile(name, QStringLiteral("no_case"), QStringLiteral("%1 holds no case").arg(name)));
    return cases;
}

void expectEveryFileRuns(const QString& folder)
{
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.test")}, QDir::Files, QDir::Name);
    EXPECT_FALSE(files.isEmpty()) << "no .test files in " << folder.toStdString();
    const auto it = loadedFiles().find(folder);
    for (const QString& f : files) {
        // chopped(5) removes ".test", leaving the stem that loadCaseFile recorded.
        const QString stem = f.chopped(5);
        EXPECT_TRUE(it != loadedFiles().end() && it->second.count(stem))
            << folder.toStdString() << "/" << f.toStdString() << " is not run: it needs its ARVEN_CASE_FILE line";
    }
}

QStringList folderSetup(const QString& folder)
{
    QFile file(folder + QStringLiteral("/setup.sql"));
    // Without setup.sql the folder has no setup, not an error.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    QStringList lines;
    // Here '#' lines are dropped before splitting, as FileParser does with case files.
    for (const QString& l : in.readAll().split(QLatin1Char('\n')))
        if (!l.startsWith(QLatin1Char('#'))) lines << l;
    return splitStatements(lines);
}

void runCase(const Case& base, CaseDatabase& db, Backend backend)
{
    SCOPED_TRACE(QStringLiteral("%1:%2 %3").arg(base.file).arg(base.line).arg(base.name).toStdString());
    // A case with a parse problem fails with that problem and runs nothing.
    if (!base.problem.isEmpty()) {
        ADD_FAILURE() << base.problem.toStdString();
        return;
    }
    Case c = base;
    // On PostgreSQL a case's own error replaces the shared one. A full expect replaces the shared
    // expect, while a lone "types postgresql:" replaces only the types.
    if (backend == Backend::Postgres) {
        if (!c.postgres.skip.isEmpty()) GTEST_SKIP() << "on PostgreSQL: " << c.postgres.skip.toStdString();
        if (!c.postgres.error.isEmpty()) c.error = c.postgres.error;
        if (c.postgres.expect.given) {
            c.expect = c.postgres.expect;
        } else if (!c.postgres.expect.types.isEmpty()) {
            c.expect.types = c.postgres.expect.types;
        }
    }
    for (const QString& s : c.setup) {
        try {
            db.setUp(s);
        } catch (const std::exception& e) {
            // FAIL returns from runCase, so a failed setup statement stops the case before any of
            // its statements run.
            FAIL() << "setup failed: " << e.what() << "\n" << s.toStdString();
        }
    }
    // Every statement but the last runs as a command with the whole parameter list. bindParams
    // skips the names a statement lacks.
    for (qsizetype i = 0; i + 1 < c.statements.size(); ++i) {
        try {
            db.execute(c.statements[i], c.params);
        } catch (const std::exception& e) {
            FAIL() << "statement failed: " << e.what() << "\n" << c.statements[i].toStdString();
        }
    }
    // An expect: makes the last statement run as a query, also when it is to fail.
    CaseResult got;
    try {
        // Rows are asked for only when the case has an expect: section.
        got = db.run(c.statements.last(), c.params, c.expect.given);
    } catch (const std::exception& e) {
        if (!c.error.isEmpty()) {
            // The expected error only has to appear somewhere in the exception text.
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(c.error))
                << "error was: " << e.what() << "\nexpected: " << c.error.toStdString();
            return;
        }
        // An unexpected failure shows the text the driver actually sent, from lastSent.
        FAIL() << "failed: " << e.what() << "\nsent as: " << db.lastSent().toStdString();
    }
    // An expected error must come from the last statement. Running it cleanly fails the case.
    if (!c.error.isEmpty())
        FAIL() << "expected the error " << c.error.toStdString() << " but the statement ran:\n" << db.lastSent().toStdString();
    if (c.expect.given) compare(got, c.expect, QStringLiteral("the statement's rows"), db.lastSent());
    if (c.check.isEmpty()) return;
    CaseResult checked;
    try {
        // The check query runs without the case's parameters.
        checked = db.run(c.check, {}, true);
    } catch (const std::exception& e) {
        FAIL() << "check query failed: " << e.what() << "\n" << c.check.toStdString();
    }
    compare(checked, c.checkExpect, QStringLiteral("the check query's rows"), db.lastSent());
}

// Google Test uses this to name each parametrised test after the case's test name.
std::string caseTestName(const ::testing::TestParamInfo<Case>& info) { return info.param.testName.toStdString(); }

}  // namespace arven::cases
