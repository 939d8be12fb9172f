// The lookup search dialog driven as the operator uses it: captions, local
// filtering while typing, server searches and sorting, and hostile texts.
#include "platform/data/local_filter.h"
#include "platform/data/text_case.h"
#include "platform/ui/application.h"
#include "search/lookup_search_dialog.h"
#include "tests/search/hostile_texts.h"
#include "tests/search/lookup_fixture.h"

#include <QHeaderView>
#include <QRegularExpression>
#include <gmock/gmock.h>

namespace arven::testing {
namespace {

using ui::testing::gtestReporter;
using ui::testing::ModalHooks;

// Gathers one field's display text from every record and sorts it, so the comparisons don't depend
// on row order.
QStringList column(const data::ClientDataSet& ds, int field)
{
    QStringList out;
    for (int r = 0; r < ds.recordCount(); ++r)
        out << ds.displayTextAt(r, field);
    out.sort();
    return out;
}

class LookupDialogTest : public LookupDbTest {
protected:
    // Opens the dialog over `sql`, runs `during` while it shows, then presses OK.
    QVariant run(const QString& sql, int packets, const std::function<void(TF_PesquisaGlobal_av&)>& during,
                 int defaultField = 2, int defaultOperator = 3)
    {
        // The hook runs `during` while the dialog is modal and then always presses OK, so the
        // value returned is whatever row is current at that point.
        ModalHooks hooks(gtestReporter());
        hooks.on<TF_PesquisaGlobal_av>([&](TF_PesquisaGlobal_av& d) {
            during(d);
            d.B_OK->Click();
        });
        TF_PesquisaGlobal_av dialog;
        dialog.qryPesquisa.setConnection(conn.get());
        // In these tests `packets` -1 is the local mode, where typing filters the rows already
        // loaded. A positive count is the server mode, where each search goes to the server and
        // the first fetch holds that many rows.
        return dialog.Open(sql, 1, defaultField, defaultOperator, pgStyle::pgWordSearch, packets);
    }
};

TEST_F(LookupDialogTest, CaptionsComeFromTheAliasesAndRowidLeavesTheFieldList)
{
    const QString sql = QStringLiteral("SELECT ROWID \"ROWID\", SIGLA \"Código\", DESCRICAO \"Descrição\"\n"
                                       "FROM ARVEN_PEC.MOTIVO_DESCLASSIFICACAO\n");
    run(sql, -1, [](TF_PesquisaGlobal_av& d) {
        // Campos keeps ROWID among the captions while Select loses every quoted alias; the grid
        // shows ROWID, but the search field combo leaves it out.
        EXPECT_EQ(d.Campos(), (QStringList{"ROWID", "Código", "Descrição"}));
        EXPECT_FALSE(d.Select().contains(QLatin1Char('"')));
        EXPECT_THAT(d.cxGrid1DBTableView1->visibleCaptions(), ::testing::ElementsAre("ROWID", "Código", "Descrição"));
        QStringList items;
        for (int i = 0; i < d.ComboBox1->count(); ++i)
            items << d.ComboBox1->itemText(i);
        EXPECT_EQ(items, (QStringList{"Código", "Descrição"}));
        EXPECT_EQ(d.ComboBox2->Text(), "Contendo");
        // Focus only holds in an active window, so the check also passes when the test's window
        // isn't active.
        EXPECT_TRUE(d.Word_Search->hasFocus() || !d.isActiveWindow());
    }, 2);
}

TEST(LookupCaptions, ExtractionFromTheAliases)
{
    struct Case {
        const char* sql;
        QStringList campos;
        const char* select;
    };
    // In the third case the alias is also removed from the ORDER BY clause, which leaves an empty
    // "ORDER BY ".
    const Case cases[] = {
        {"SELECT SIGLA \"Sigla\", DESCRICAO \"Descrição\" FROM T\n", {"Sigla", "Descrição"},
         "SELECT SIGLA , DESCRICAO  FROM T\n"},
        // A name inside one already listed is not listed again, yet leaves the statement.
        {"SELECT A \"Código Animal\", B \"Código\" FROM T\n", {"Código Animal"}, "SELECT A , B  FROM T\n"},
        {"SELECT A \"X\" FROM T ORDER BY \"X\"\n", {"X"}, "SELECT A  FROM T ORDER BY \n"},
    };
    ui::ensureApplication();  // the dialog is a window, even unshown
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        TF_PesquisaGlobal_av d;
        // ExtraiCampos is called on an unopened dialog, so no connection or query is needed for
        // the extraction.
        d.ExtraiCampos(QString::fromUtf8(c.sql));
        EXPECT_EQ(d.Campos(), c.campos);
        EXPECT_EQ(d.Select(), QString::fromUtf8(c.select));
    }
}

TEST_F(LookupDialogTest, LocalModeNarrowsAsTheOperatorTypesInUpperCaseAndClearingShowsAll)
{
    // kReasonSql returns the 11 stored reasons, all loaded at once in local mode.
    run(text(kReasonSql), -1, [](TF_PesquisaGlobal_av& d) {
        EXPECT_EQ(d.cdsPesquisa.recordCount(), 11);
        EXPECT_FALSE(d.B_Localiza->isEnabled());
        // Two texts set in a row imitate typing letter by letter; each change refilters the loaded
        // rows.
        d.Word_Search->setText(QStringLiteral("a"));
        d.Word_Search->setText(QStringLiteral("ab"));
        EXPECT_TRUE(d.B_Localiza->isEnabled());
        // Upper case: "abcesso leve, infecção" is stored in lower case and stays out.
        EXPECT_EQ(column(d.cdsPesquisa, 1), (QStringList{"ABCESSO"}));
        EXPECT_EQ(d.cxGrid1DBTableView1->viewRows().size(), 1u);
        // Changing the letter case alone doesn't refilter; the explicit B_LocalizaClick applies
        // it. "ab" in lower case then finds only the lower-case row.
        d.RadioMinuscula->setChecked(true);
        d.B_LocalizaClick();
        EXPECT_EQ(column(d.cdsPesquisa, 1), (QStringList{"abcesso leve, infecção"}));
        // An empty search text drops the filter, so all 11 rows come back.
        d.Word_Search->clear();
        EXPECT_EQ(d.cdsPesquisa.recordCount(), 11);
    });
}

TEST_F(LookupDialogTest, LocalPatternOnANumberColumnIsAnEquality)
{
    const QString sql = QStringLiteral("SELECT COD \"Código\", NOME \"Nome\" FROM CODIGO_TESTE\n");
    const QVariant picked = run(sql, -1, [](TF_PesquisaGlobal_av& d) {
        d.Word_Search->setText(QStringLiteral("12"));
        // On a number column the typed text becomes an equality on the number, not a LIKE, so "12"
        // finds 12 and not 112.
        EXPECT_EQ(d.cdsPesquisa.filter(), QStringLiteral("\"COD\" = 12"));
        EXPECT_EQ(column(d.cdsPesquisa, 1), (QStringList{"DOZE"}));  // not 112
    }, 1);
    // The result field is COD, and the value keeps its numeric type.
    EXPECT_EQ(picked.toInt(), 12);
}

TEST_F(LookupDialogTest, ServerSearchesReplaceTheirWhereLineAndMatchQuotesLiterally)
{
    // The trace records every statement the connection runs, so the loop at the end can check that
    // none failed on the server.
    data::TraceRecorder trace(*conn);
    const QVariant picked = run(text(kReasonSql), 3, [](TF_PesquisaGlobal_av& d) {
        // With 3 rows per packet, only the first packet is loaded before any search.
        EXPECT_EQ(d.cdsPesquisa.recordCount(), 3);  // first packet
        d.Word_Search->setText(QStringLiteral("ura"));
        d.B_LocalizaClick();
        d.Word_Search->setText(QStringLiteral("d'avila"));
        d.B_LocalizaClick();
        const QString sql = d.qryPesquisa.sql();
        // After two searches exactly one WHERE line remains, so the second search replaced the
        // first line instead of adding to it.
        EXPECT_EQ(sql.split(QLatin1Char('\n')).filter(QRegularExpression(QStringLiteral("^WHERE "))).size(), 1)
            << sql.toStdString();
        // The column is named by its alias and upper-cased, the text is upper-cased, and the
        // single quote is doubled inside the literal.
        EXPECT_TRUE(sql.contains(QStringLiteral("WHERE Upper(\"Descrição\") LIKE '%D''AVILA%' \n")));
        EXPECT_EQ(column(d.cdsPesquisa, 1), (QStringList{"D'AVILA"}));
    });
    // Result field 1 is SIGLA, so the pick returns the code of the single matching row.
    EXPECT_EQ(picked.toString(), "DAV");
    for (const auto& e : trace.entries())
        EXPECT_FALSE(e.failed) << e.error.toStdString();
}

TEST_F(LookupDialogTest, ServerSortingIsAddedAndRemoved)
{
    run(text(kReasonSql), 50, [](TF_PesquisaGlobal_av& d) {
        auto* sigla = d.cxGrid1DBTableView1->columns().at(0);
        auto* descricao = d.cxGrid1DBTableView1->columns().at(1);
        // The keys are listed in the given order, description first, and both are written
        // ascending into the ORDER BY line.
        d.setSortedColumns({descricao, sigla});
        EXPECT_TRUE(d.qryPesquisa.sql().endsWith(
            QStringLiteral("/* Clausula ORDER BY */\nORDER BY \"Descrição\" ASC, \"Sigla\" ASC\n")));
        EXPECT_EQ(d.cdsPesquisa.displayTextAt(0, 1), "100% LIMPO");
        // A title click sorts by that column alone: the earlier keys go.
        emit d.cxGrid1DBTableView1->horizontalHeader()->sectionClicked(0);
        EXPECT_EQ(d.sortedColumns(), (std::vector<ui::GridColumn*>{sigla}));
        EXPECT_TRUE(d.qryPesquisa.sql().endsWith(QStringLiteral("/* Clausula ORDER BY */\nORDER BY \"Sigla\" ASC\n")))
            << d.qryPesquisa.sql().toStdString();
        EXPECT_EQ(d.cdsPesquisa.displayTextAt(0, 0), "ABC");
        emit d.cxGrid1DBTableView1->horizontalHeader()->sectionClicked(1);
        EXPECT_EQ(d.sortedColumns(), (std::vector<ui::GridColumn*>{descricao}));
        EXPECT_EQ(d.cdsPesquisa.displayTextAt(0, 1), "100% LIMPO");
        // An empty column list removes the ORDER BY line but keeps its marker as the statement's
        // last line.
        d.setSortedColumns({});
        EXPECT_FALSE(d.qryPesquisa.sql().contains(QStringLiteral("ORDER BY \"")));
        EXPECT_TRUE(d.qryPesquisa.sql().endsWith(QStringLiteral("/* Clausula ORDER BY */\n")));
    });
}

TEST_F(LookupDialogTest, CancelAndAnEmptyResultGiveNull)
{
    {
        ModalHooks hooks(gtestReporter());
        hooks.on<TF_PesquisaGlobal_av>([](TF_PesquisaGlobal_av& d) { d.B_Cancela->Click(); });
        TF_PesquisaGlobal_av dialog;
        dialog.qryPesquisa.setConnection(conn.get());
        EXPECT_TRUE(dialog.Open(text(kReasonSql), 1, 1, 3, pgStyle::pgWordSearch, -1).isNull());
    }
    // A search that matches nothing leaves no current row, so even OK returns null.
    const QVariant none = run(text(kReasonSql), 5, [](TF_PesquisaGlobal_av& d) {
        d.Word_Search->setText(QStringLiteral("NADA DISSO"));
        d.B_LocalizaClick();
        EXPECT_TRUE(d.cdsPesquisa.isEmpty());
    });
    EXPECT_TRUE(none.isNull());
}

// Every hostile text either matches as a LIKE pattern over the stored
// texts (found literally, or % and _ as wildcards) or matches nothing; the
// statement keeps its shape and never fails.
TEST_F(LookupDialogTest, HostileSearchTextsNeverChangeTheStatement)
{
    const QStringList hostile = hostileSearchTexts();
    // The two-line reason is added before the stored texts are read, so it is among the candidates
    // each hostile text may match.
    addTwoLineReason(kTwoLineText);
    std::vector<QString> stored;
    {
        data::Query q(conn.get());
        q.setSQL(QStringLiteral("SELECT DESCRICAO FROM ARVEN_PEC.MOTIVO_DESCLASSIFICACAO"));
        for (q.open(); !q.eof(); q.next())
            stored.push_back(q.field(0).asString());
    }
    // Server mode compares upper-cased stored texts, since the server upper-cases the column.
    // Local mode compares the stored texts as they are with the upper-cased pattern, which is why
    // lower-case rows stay out of a local search.
    for (const bool server : {true, false}) {
        for (const QString& typed : hostile) {
            SCOPED_TRACE((server ? "server: " : "local: ") + typed.left(40).toStdString());
            // The typed text is trimmed before it is upper-cased, as the dialog trims it
            // (Predicado turns "  O'B " into 'O''B').
            const QString v = data::upperEachCharacter(typed.trimmed());
            QStringList expected;
            for (const QString& s : stored)
                if (data::likeMatch(server ? data::upperEachCharacter(s) : s, QLatin1Char('%') + v + QLatin1Char('%'), false))
                    expected << s;
            expected.sort();
            data::TraceRecorder trace(*conn);
            run(text(kReasonSql), server ? 100 : -1, [&](TF_PesquisaGlobal_av& d) {
                d.Word_Search->setText(typed);
                d.B_LocalizaClick();
                EXPECT_EQ(column(d.cdsPesquisa, 1), expected);
                if (server) {
                    // The shape: the statement's lines, the search line holding one literal.
                    QStringList lines = d.qryPesquisa.sql().split(QLatin1Char('\n'));
                    // The server statement has 8 lines: the search line at index 5 sits between
                    // the WHERE marker at 4 and the ORDER BY marker at 6.
                    ASSERT_EQ(lines.size(), 8);
                    const QString where = lines[5];
                    const QString prefix = QStringLiteral("WHERE Upper(\"Descrição\") LIKE ");
                    ASSERT_TRUE(where.startsWith(prefix));
                    QString literal = where.mid(prefix.size());
                    ASSERT_TRUE(literal.endsWith(QStringLiteral("' ")));
                    literal.chop(2);
                    ASSERT_TRUE(literal.startsWith(QLatin1Char('\'')));
                    literal.remove(0, 1);
                    // Inside the literal every quote is doubled and a line
                    // break is a CHR joined to it: nothing closes it early.
                    EXPECT_TRUE(literalHoldsTogether(literal)) << where.left(300).toStdString();
                    EXPECT_EQ(lines[4], "/* Clausula WHERE */");
                    EXPECT_EQ(lines[6], "/* Clausula ORDER BY */");
                    // The next search finds its own line again, whatever this one held.
                    d.Word_Search->setText(QStringLiteral("o"));
                    d.B_LocalizaClick();
                    const QStringList again = d.qryPesquisa.sql().split(QLatin1Char('\n'));
                    ASSERT_EQ(again.size(), 8) << d.qryPesquisa.sql().left(300).toStdString();
                    EXPECT_EQ(again[5], QStringLiteral("WHERE Upper(\"Descrição\") LIKE '%O%' "));
                }
            });
            for (const auto& e : trace.entries())
                EXPECT_FALSE(e.failed) << e.error.toStdString();
        }
    }
}

TEST(LookupPredicate, OperatorsAndQuoting)
{
    // Contendo wraps the value in % on both sides, Iniciado puts % only after it and Finalizado
    // only before it. Comparison operators take the bare literal. In every case the value is
    // trimmed and its quote doubled.
    const std::pair<const char*, const char*> cases[] = {
        {"Contendo", "LIKE '%O''B%' "}, {"Iniciado", "LIKE 'O''B%' "}, {"Finalizado", "LIKE '%O''B' "},
        {"<=", "<= 'O''B' "},          {"<>", "<> 'O''B' "},
    };
    for (const auto& [op, expected] : cases)
        EXPECT_EQ(TF_PesquisaGlobal_av::Predicado(QString::fromUtf8(op), QStringLiteral("  O'B ")),
                  QString::fromUtf8(expected))
            << op;
    // An operator text that isn't one of the known operators is refused with Exception instead of
    // being pasted into the statement.
    EXPECT_THROW(TF_PesquisaGlobal_av::Predicado(QStringLiteral("= 1 OR 1 ="), QStringLiteral("x")), Exception);
}

}  // namespace
}  // namespace arven::testing
