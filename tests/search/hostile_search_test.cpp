// The global and the multi-select search dialogs under hostile typed texts,
// in each letter case: each is found literally (or, for % and _, as the
// pattern it is) or finds nothing; the statement keeps its shape and the
// server never fails. The next search and ordering still find their own
// lines, whatever the text before them held.
#include "platform/data/local_filter.h"
#include "platform/data/text_case.h"
#include "search/global_search_dialog.h"
#include "search/multi_select_search_dialog.h"
#include "search/search_predicate.h"
#include "tests/search/hostile_texts.h"
#include "tests/search/lookup_fixture.h"

#include <type_traits>

namespace arven::testing {
namespace {

using ui::testing::gtestReporter;
using ui::testing::ModalHooks;

const QString kReasons = QStringLiteral("SELECT SIGLA, DESCRICAO FROM ARVEN_PEC.MOTIVO_DESCLASSIFICACAO");

// How the operator's letter-case choice folds the column and the typed text:
// each character to one, as the database servers do.
struct LetterCaseRun {
    const char* name;
    ui::RadioButton* SearchDialog::*radio;
    QString (*fold)(const QString&);
    const char* column;  // the search line's column expression
};

const LetterCaseRun kLetterCases[] = {
    {"Maiuscula", &SearchDialog::RadioMaiuscula, [](const QString& t) { return data::upperEachCharacter(t); }, "Upper(\"DESCRICAO\")"},
    {"Minuscula", &SearchDialog::RadioMinuscula, [](const QString& t) { return data::lowerEachCharacter(t); }, "Lower(\"DESCRICAO\")"},
    {"Identico", &SearchDialog::RadioIdentico, [](const QString& t) { return t; }, "\"DESCRICAO\""},
};

class HostileSearchTest : public LookupDbTest {
protected:
    void SetUp() override
    {
        LookupDbTest::SetUp();
        if (!IsSkipped()) addTwoLineReason(kTwoLineText);
    }

    // The stored descriptions a "Contendo" search must find.
    QStringList expectedRows(const QString& typed, const LetterCaseRun& letters)
    {
        QStringList out;
        data::Query q(conn.get());
        q.setSQL(QStringLiteral("SELECT DESCRICAO FROM ARVEN_PEC.MOTIVO_DESCLASSIFICACAO"));
        const QString pattern = QLatin1Char('%') + letters.fold(typed.trimmed()) + QLatin1Char('%');
        for (q.open(); !q.eof(); q.next())
            if (data::likeMatch(letters.fold(q.field(0).asString()), pattern, false))
                out << q.field(0).asString();
        out.sort();
        return out;
    }

    // The statement's shape: its own lines, the markers where they belong and
    // between them one search line whose literal no quote closes early, then
    // the ordering line when one is given.
    static void expectShape(const QString& sql, const LetterCaseRun& letters, const QString& ordering = {})
    {
        const QStringList lines = sql.split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), ordering.isEmpty() ? 7 : 8) << sql.left(300).toStdString();
        EXPECT_EQ(lines[3], "/* Clausula WHERE */");
        EXPECT_EQ(lines[5], "/* Clausula ORDER BY */");
        const QString prefix = QStringLiteral("WHERE %1 LIKE '").arg(QLatin1String(letters.column));
        ASSERT_TRUE(lines[4].startsWith(prefix)) << lines[4].toStdString();
        ASSERT_TRUE(lines[4].endsWith(QStringLiteral("' ")));
        QString literal = lines[4].mid(prefix.size());
        literal.chop(2);
        EXPECT_TRUE(literalHoldsTogether(literal)) << lines[4].left(300).toStdString();
        if (!ordering.isEmpty()) {
            EXPECT_EQ(lines[6], ordering);
        }
    }

    // Opens a search dialog with `open`; while it is shown, the operator picks
    // the letter case, types `typed` and searches: the rows shown are
    // `expected` and the statement keeps its shape. Then a plain search
    // (and, in the global dialog, a title click) replaces exactly that line.
    template <typename Dialog, typename Open>
    void searchIn(const LetterCaseRun& letters, const QString& typed, const QStringList& expected, Open&& open)
    {
        SCOPED_TRACE(typeid(Dialog).name());
        const QString plain = QStringLiteral("o");
        const QStringList plainRows = expectedRows(plain, letters);
        ModalHooks hooks(gtestReporter());
        hooks.on<Dialog>([&](Dialog& d) {
            (d.*letters.radio)->setChecked(true);
            d.Word_Search->setText(typed);
            d.B_Localiza->Click();
            EXPECT_EQ(shown(d.cdsMain), expected);
            expectShape(d.query.sql(), letters);
            d.Word_Search->setText(plain);
            d.B_Localiza->Click();
            EXPECT_EQ(shown(d.cdsMain), plainRows);
            expectShape(d.query.sql(), letters);
            if constexpr (std::is_same_v<Dialog, TF_PesquisaGlobal7>) {
                d.DBGrid1TitleClick(d.DBGrid1->columns().at(0));
                EXPECT_EQ(shown(d.cdsMain), plainRows);
                expectShape(d.query.sql(), letters, QStringLiteral("ORDER BY \"SIGLA\""));
            }
            d.B_Cancela->Click();
        });
        Dialog dialog;
        dialog.query.setConnection(conn.get());
        open(dialog);
        EXPECT_EQ(hooks.runs(), 1);
    }

    static QStringList shown(const data::ClientDataSet& ds)
    {
        QStringList out;
        for (int r = 0; r < ds.recordCount(); ++r)
            out << ds.displayTextAt(r, 1);
        out.sort();
        return out;
    }
};

TEST_F(HostileSearchTest, TypedTextsAreFoundLiterallyOrNotAtAll)
{
    for (const LetterCaseRun& letters : kLetterCases) {
        SCOPED_TRACE(letters.name);
        for (const QString& typed : hostileSearchTexts()) {
            SCOPED_TRACE(typed.left(40).toStdString());
            const QStringList expected = expectedRows(typed, letters);
            data::TraceRecorder trace(*conn);
            searchIn<TF_PesquisaGlobal7>(letters, typed, expected, [&](TF_PesquisaGlobal7& dialog) {
                dialog.Open(kReasons, 1, 2, 3, pgStyle::pgWordSearch);
            });
            searchIn<TF_PesquisaGlobal7Report>(letters, typed, expected, [&](TF_PesquisaGlobal7Report& dialog) {
                dialog.parametrosPesquisa.Sql = kReasons;
                EXPECT_FALSE(dialog.Open().has_value());
            });
            ASSERT_GT(trace.count(), 0);
            for (const auto& e : trace.entries())
                EXPECT_FALSE(e.failed) << e.error.toStdString();
        }
    }
}

// A caller's statement may itself hold a marker's text on a line of its
// own inside a quoted name, a literal or a comment; a search on the column
// so named writes that name into the search line, after the real WHERE
// marker. The searches and the ordering still find the real markers.
TEST_F(HostileSearchTest, MarkerTextsInsideTheCallersStatementAreNotMarkers)
{
    const QString alias = QStringLiteral("\"S\n/* Clausula WHERE */\nS\"");
    const QString statement = QStringLiteral("SELECT SIGLA ") + alias + QStringLiteral(
        ", DESCRICAO FROM ARVEN_PEC.MOTIVO_DESCLASSIFICACAO\n"
        "WHERE DESCRICAO <> 'A\n/* Clausula ORDER BY */\nB' /* a note\n/* Clausula WHERE */\n"
        "AND SIGLA <> 'X' -- don't\n"
        "AND SIGLA <> 'Y'");
    const auto withCode = [&](const char* letter) {
        QStringList out;
        data::Query q(conn.get());
        q.setSQL(QStringLiteral("SELECT DESCRICAO FROM ARVEN_PEC.MOTIVO_DESCLASSIFICACAO WHERE SIGLA LIKE '%%1%'")
                     .arg(QLatin1String(letter)));
        for (q.open(); !q.eof(); q.next())
            out << q.field(0).asString();
        out.sort();
        return out;
    };
    ModalHooks hooks(gtestReporter());
    hooks.on<TF_PesquisaGlobal7>([&](TF_PesquisaGlobal7& d) {
        d.RadioIdentico->setChecked(true);
        for (const char* letter : {"A", "B"}) {
            d.Word_Search->setText(QLatin1String(letter));
            d.B_Localiza->Click();
            EXPECT_EQ(shown(d.cdsMain), withCode(letter)) << letter;
        }
        d.DBGrid1TitleClick(d.DBGrid1->columns().at(1));
        EXPECT_EQ(shown(d.cdsMain), withCode("B"));
        const QString sql = d.query.sql();
        EXPECT_EQ(sql, QStringLiteral("SELECT * FROM (\n") + statement + QStringLiteral("\n)\n/* Clausula WHERE */\nWHERE ") + alias
                           + QStringLiteral(" LIKE '%B%' \n/* Clausula ORDER BY */\nORDER BY \"DESCRICAO\"\n"));
        d.B_Cancela->Click();
    });
    TF_PesquisaGlobal7 dialog;
    dialog.query.setConnection(conn.get());
    dialog.Open(statement, 1, 1, 3, pgStyle::pgWordSearch);
    EXPECT_EQ(hooks.runs(), 1);
}

// The stored two-line text is found through its line break in every letter
// case: the break goes to the server as CHR(10), the same character.
TEST_F(HostileSearchTest, ATextWithALineBreakFindsTheStoredTextWithIt)
{
    for (const LetterCaseRun& letters : kLetterCases) {
        SCOPED_TRACE(letters.name);
        ASSERT_EQ(expectedRows(kTwoLineText, letters), QStringList{kTwoLineText});
    }
    EXPECT_EQ(statementLiteral(QStringLiteral("A\r\n\nB'")), QStringLiteral("'A' || CHR(13) || CHR(10) || CHR(10) || 'B'''"));
}

}  // namespace
}  // namespace arven::testing
