// The script's lines: arguments, quoted values, comments and day names,
// and the mistakes found before anything runs.
#include "host/script_parser.h"

#include <gtest/gtest.h>

namespace arven::host {
namespace {

TEST(ScriptParser, SplitsEachCommandIntoItsArguments)
{
    // Traces: the third argument of set takes the rest of the line, so "BOI INTEIRO" stays whole;
    // quotes keep their blanks and the #; a bare `text Edit1` gets an empty value; `answer` splits
    // at the last =>; `KEY` becomes `key`.
    const ParsedScript s = parseScript(QStringLiteral(
        "# a comment line\n"
        "\n"
        "  text cxDateEditDataAbate 12/12/2024   # leaves the edit\n"
        "set DTVGta grdTipificacaoA BOI INTEIRO\n"
        "text Edit1 \"  # not a comment \"\n"
        "text Edit1\n"
        "answer Deseja reorganizar => de => Yes\n"
        "KEY DTVGta Alt+Enter\n"
        "sql SELECT 1 FROM DUAL\n"
        "dump\n"));
    ASSERT_EQ(s.error, QString());
    struct Expect {
        int line;
        const char* name;
        QStringList args;
    };
    const std::vector<Expect> expected{
        {3, "text", {QStringLiteral("cxDateEditDataAbate"), QStringLiteral("12/12/2024")}},
        {4, "set", {QStringLiteral("DTVGta"), QStringLiteral("grdTipificacaoA"), QStringLiteral("BOI INTEIRO")}},
        {5, "text", {QStringLiteral("Edit1"), QStringLiteral("  # not a comment ")}},
        {6, "text", {QStringLiteral("Edit1"), QString()}},
        {7, "answer", {QStringLiteral("Deseja reorganizar => de"), QStringLiteral("Yes")}},
        {8, "key", {QStringLiteral("DTVGta"), QStringLiteral("Alt+Enter")}},
        {9, "sql", {QStringLiteral("SELECT 1 FROM DUAL")}},
        {10, "dump", {}},
    };
    // Asserted, so the loop below never indexes past the commands.
    ASSERT_EQ(s.commands.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // Names the failing entry's index in any message from the three checks.
        SCOPED_TRACE(i);
        EXPECT_EQ(s.commands[i].line, expected[i].line);
        EXPECT_EQ(s.commands[i].name, QLatin1String(expected[i].name));
        EXPECT_EQ(s.commands[i].args, expected[i].args);
    }
}

// A `#` is a comment only at the start or after a blank, outside either kind
// of quotes: SQL literals and codes with a `#` reach their command whole.
TEST(ScriptParser, CommentsStartOnlyAtABlankOutsideQuotes)
{
    const struct {
        const char* line;
        const char* arg;  // the command's last argument; null: the line is only a comment
    } cases[] = {
        {"sql SELECT 1 FROM DUAL WHERE 'a#b' = 'a#b'", "SELECT 1 FROM DUAL WHERE 'a#b' = 'a#b'"},
        {"sql SELECT 1 FROM DUAL WHERE 'a #b' <> 'x' # why", "SELECT 1 FROM DUAL WHERE 'a #b' <> 'x'"},
        {"sql SELECT 1 FROM DUAL WHERE 'it''s #1' <> 'x'", "SELECT 1 FROM DUAL WHERE 'it''s #1' <> 'x'"},
        {"text Edit1 LOTE#12", "LOTE#12"},
        {"text Edit1 \"a # b\" # the edit", "a # b"},
        {"text Edit1 LOTE\t# a tab is a blank", "LOTE"},
        {"   # indented comment", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const ParsedScript s = parseScript(QString::fromUtf8(c.line));
        ASSERT_EQ(s.error, QString());
        // A null argument marks a line that is all comment, which must yield no command at all.
        if (!c.arg) {
            EXPECT_TRUE(s.commands.empty());
            continue;
        }
        // Asserted first because last() needs a non-empty list.
        ASSERT_EQ(s.commands.size(), 1u);
        // For sql the whole statement is the only argument, so last() is it.
        EXPECT_EQ(s.commands[0].args.last(), QString::fromUtf8(c.arg));
    }
}

// Each case is a whole script, and one error rejects all of it: even the valid `dump` before
// `press` yields no command, and errorLine counts from 1.
TEST(ScriptParser, ReportsTheFirstMistakeWithItsLine)
{
    const struct {
        const char* script;
        int line;
        const char* error;
    } cases[] = {
        {"dump\npress B_Altera\n", 2, "unknown command \"press\""},
        {"click\n", 1, "click needs 1 argument(s)"},
        {"row cds 0\n", 1, "row: the row must be a number from 1"},
        {"dblclick cds two\n", 1, "dblclick: the row must be a number from 1"},
        {"key cds Ctrl+Hyper\n", 1, "unknown key \"Ctrl+Hyper\""},
        {"answer Deseja => Talvez\n", 1, "unknown button \"Talvez\" (Yes, No, OK, Cancel, Abort, Retry, Ignore)"},
        {"answer Deseja\n", 1, "answer needs \"TEXT => BUTTON\""},
        {"expect\n", 1, "expect needs a text"},
        {"close now\n", 1, "close: unexpected \"now\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const ParsedScript s = parseScript(QString::fromUtf8(c.script));
        EXPECT_EQ(s.error, QString::fromUtf8(c.error));
        EXPECT_EQ(s.errorLine, c.line);
        EXPECT_TRUE(s.commands.empty());
    }
}

// The day is passed in, so the result does not depend on the clock: from 31/12/2024, today-1 is
// 30/12/2024 and today+20 crosses the year to 20/01/2025, while {tomorrow}, not a form it expands,
// is left as written.
TEST(ScriptParser, ExpandsDaysAroundToday)
{
    ParsedScript s = parseScript(QStringLiteral("expect nesta data ({today}) e {today-1}, {today+20} {tomorrow}\n"));
    expandDates(s.commands, QDate(2024, 12, 31));
    EXPECT_EQ(s.commands[0].args[0], QStringLiteral("nesta data (31/12/2024) e 30/12/2024, 20/01/2025 {tomorrow}"));
}

}  // namespace
}  // namespace arven::host
