// The quality occurrences tab: a new row's defaults and the question when
// several animals are marked, adding an occurrence to every marked animal
// once, removing it from all of them, and the starting animal current again.
#include "action_fault.h"
#include "lot_detail_selection_fixture.h"

namespace arven::eartag_testing {
namespace {

const QString kCont = QStringLiteral(
    "INSERT INTO ARVEN_PEC.OCORRENCIA_QUALIDADE (ID_OCORRENCIA_QUALIDADE, CODIGO) VALUES (2, 'CONT')");
// The confirmation shown when an occurrence is added while several animals are marked; the dialog
// stub compares it character for character, so the text must stay exactly as the application shows
// it.
const QString kGerar = QStringLiteral("Deseja gerar esta ocorrência para todos os resgistros selecionados ?");

// Builds an occurrence row with a hand-chosen id (the tests use 10 to 13), so a test can place
// existing occurrences on animals before the window opens.
QString occurrenceRow(int id, int animal, int occurrence, const char* banda)
{
    return QStringLiteral("INSERT INTO ARVEN_PEC.REGISTRO_ABATE_OCORRENCIA (ID_REGISTRO_ABATE_OCORRENCIA, "
                          "ID_REGISTRO_ABATE, ID_OCORRENCIA_QUALIDADE, BANDA) VALUES (%1, %2, %3, '%4')")
        .arg(id).arg(animal).arg(occurrence).arg(QLatin1String(banda));
}

// New occurrence rows get ids past those the tests write by hand.
inline void fillOccurrencePlant(data::Connection& c)
{
    // The posting plant comes first so the animals, lot and other base rows exist before the
    // occurrence sequence is moved.
    fillPostingPlant(c);
    // Draws the occurrence sequence 100 times so ids given to rows the window creates start above
    // the ids occurrenceRow writes by hand; without this, a saved occurrence could collide with id
    // 10 to 13.
    for (int i = 0; i < 100; ++i) {
        auto lease = c.acquire(QStringLiteral("SELECT ARVEN_PEC.SQ_REGISTRO_ABATE_OCORRENCIA.NEXTVAL FROM DUAL"));
        lease->execute({});
        std::vector<QVariant> r;
        // Fetching the value completes each draw; the number itself is thrown away.
        lease->fetch(r);
    }
}

// The plant is built once per suite; each test then opens the detail window on it with its own
// extra statements.
class Occurrences : public LotDetailSelectionTest {
protected:
    static void SetUpTestSuite() { createPlant(fillOccurrencePlant); }

    // Returns one "CODE|BANDA" string per occurrence of the animal, sorted by code then band so
    // comparisons do not depend on insertion order; an animal with none gives an empty list.
    QStringList occurrences(int animal)
    {
        return rows(QStringLiteral("SELECT OQ.CODIGO, RAO.BANDA FROM ARVEN_PEC.REGISTRO_ABATE_OCORRENCIA RAO, "
                                   "ARVEN_PEC.OCORRENCIA_QUALIDADE OQ WHERE OQ.ID_OCORRENCIA_QUALIDADE = "
                                   "RAO.ID_OCORRENCIA_QUALIDADE AND RAO.ID_REGISTRO_ABATE = %1 ORDER BY 1, 2").arg(animal));
    }

    // Adds occurrence 2 (CONT) for `banda` through the tab's buttons,
    // answering the question for marked animals with `answer` (0: none).
    void add(const char* banda, int answer)
    {
        // Clears earlier expectations so a question left over from a previous step cannot satisfy
        // this one.
        dialogs.clear();
        if (answer) dialogs.expect(kGerar, answer, ui::DialogType::Confirmation);
        detail->btnInserirOcorrencias->Click();
        // The question must already be answered on the insert click, before any field is typed.
        EXPECT_EQ(dialogs.pending(), 0);
        data::ClientDataSet& oc = *detail->cds_OcorrenciaQualidade;
        // Answering No leaves the dataset out of Insert, so there is nothing to type or save; the
        // caller checks that state.
        if (oc.state() != data::DataSetState::Insert) return;
        // While the row is being entered, the animal grid and the panel stay disabled so the
        // current animal cannot change under the entry.
        EXPECT_FALSE(detail->cxGridGTA->isEnabled());
        EXPECT_FALSE(detail->Panel2->isEnabled());
        // Id 2 is the CONT occurrence that kCont inserts.
        oc.fieldByName(QStringLiteral("ID_OCORRENCIA_QUALIDADE")).setValue(2);
        oc.fieldByName(QStringLiteral("BANDA")).setValue(QString::fromLatin1(banda));
        detail->btnSalvarOcorrencia->Click();
    }

    // Checks the state after a save or removal that may have walked the marked animals: back on
    // `animal`, progress gauge and label hidden, the animal dataset's controls and the grid
    // enabled again, and the tab browsing.
    void expectLoopEndedOn(int animal)
    {
        EXPECT_EQ(current(), animal);
        EXPECT_FALSE(detail->Gauge1->isVisible());
        EXPECT_FALSE(detail->lblEtiquetas->isVisible());
        EXPECT_FALSE(detail->cds_Brincos->controlsDisabled());
        EXPECT_TRUE(detail->cxGridGTA->isEnabled());
        EXPECT_TRUE(detail->Panel2->isEnabled());
        EXPECT_EQ(detail->cds_OcorrenciaQualidade->state(), data::DataSetState::Browse);
    }
};

// Animals 41 and 43 are marked and 43 is current; 42 is unmarked and must keep only its HEM|A row.
TEST_F(Occurrences, MarkedAnimalsGetTheOccurrenceOncePerBand)
{
    TF_ManutencaoBrincosDetalhe& w = openOn(43, {kCont});
    click(41);
    click(43);
    // Recording starts after the marking so only the statements of the add are counted.
    data::TraceRecorder trace(Global_Library->DBXConnection);
    add("A", ui::mrYes);
    EXPECT_EQ(occurrences(41), QStringList{QStringLiteral("CONT|A")});
    EXPECT_EQ(occurrences(42), QStringList{QStringLiteral("HEM|A")});
    EXPECT_EQ(occurrences(43), QStringList{QStringLiteral("CONT|A")});
    // Two inserts: one for each marked animal (41 and 43), none for 42.
    EXPECT_EQ(trace.countContaining(QStringLiteral("INSERT INTO ARVEN_PEC.REGISTRO_ABATE_OCORRENCIA")), 2);
    expectLoopEndedOn(43);
    // The tab shows the current animal's rows, here the single band A entry of 43.
    EXPECT_EQ(listOf(*w.cds_OcorrenciaQualidade, "BANDA"), QStringList{QStringLiteral("A")});

    // Again: every marked animal has it, the one it was entered on too.
    trace.clear();
    add("A", ui::mrYes);
    // The same code and band on every marked animal already exists, so the repeat writes nothing,
    // not even on 43 where it was typed.
    EXPECT_EQ(trace.countContaining(QStringLiteral("INSERT INTO ARVEN_PEC.REGISTRO_ABATE_OCORRENCIA")), 0);
    EXPECT_EQ(occurrences(41), QStringList{QStringLiteral("CONT|A")});
    EXPECT_EQ(occurrences(43), QStringList{QStringLiteral("CONT|A")});
    expectLoopEndedOn(43);

    // Band B is a different entry, so both marked animals get a second row.
    add("B", ui::mrYes);
    EXPECT_EQ(occurrences(41), (QStringList{QStringLiteral("CONT|A"), QStringLiteral("CONT|B")}));
    EXPECT_EQ(occurrences(43), (QStringList{QStringLiteral("CONT|A"), QStringLiteral("CONT|B")}));
    EXPECT_EQ(occurrences(42), QStringList{QStringLiteral("HEM|A")});
    expectLoopEndedOn(43);
}

TEST_F(Occurrences, NoLeavesNoRowAndTheAnimalGridEnabled)
{
    TF_ManutencaoBrincosDetalhe& w = openOn(43, {kCont});
    click(41);
    click(43);
    data::TraceRecorder trace(Global_Library->DBXConnection);
    // Answering No must leave no half-made row and must re-enable the grid and the panel.
    add("A", ui::mrNo);
    EXPECT_EQ(w.cds_OcorrenciaQualidade->state(), data::DataSetState::Browse);
    EXPECT_EQ(w.cds_OcorrenciaQualidade->recordCount(), 0);
    EXPECT_TRUE(w.cxGridGTA->isEnabled());
    EXPECT_TRUE(w.Panel2->isEnabled());
    // An empty list means no write statement reached the database.
    EXPECT_EQ(writes(trace), QStringList());
}

TEST_F(Occurrences, RemovalForEveryMarkedAnimalMatchesCodeAndBand)
{
    // Animal 41 has CONT on bands A and B, and 43 has them in the other order; 42 is marked but
    // has only HEM.
    TF_ManutencaoBrincosDetalhe& w =
        openOn(43, {kCont, occurrenceRow(10, 41, 2, "A"), occurrenceRow(11, 41, 2, "B"), occurrenceRow(12, 43, 2, "B"),
                    occurrenceRow(13, 43, 2, "A")});
    click(41);
    click(42);
    click(43);
    // Makes band A the row whose removal is asked; if it is not found the rest of the test would
    // remove the wrong row.
    ASSERT_TRUE(w.cds_OcorrenciaQualidade->locate(QStringLiteral("BANDA"), QStringLiteral("A")));
    dialogs.clear();
    dialogs.expect(QStringLiteral("Deseja excluir esta Ocorrência para todos os resgistros selecionados?"), ui::mrYes);
    w.btnExcluirOcorrencias->Click();
    EXPECT_EQ(dialogs.pending(), 0);
    // Only CONT with band A goes, on each marked animal that has it; band B and 42's HEM stay.
    EXPECT_EQ(occurrences(41), QStringList{QStringLiteral("CONT|B")});
    EXPECT_EQ(occurrences(42), QStringList{QStringLiteral("HEM|A")});  // another code
    EXPECT_EQ(occurrences(43), QStringList{QStringLiteral("CONT|B")});
    expectLoopEndedOn(43);
    EXPECT_EQ(listOf(*w.cds_OcorrenciaQualidade, "BANDA"), QStringList{QStringLiteral("B")});
}

// With at most one animal marked: the current animal only, no question on
// adding; a repeated entry is not stored.
TEST_F(Occurrences, OneAnimalAddsAsksBeforeRemovingAndStoresNoRepeat)
{
    TF_ManutencaoBrincosDetalhe& w = openOn(43, {kCont});
    click(41);
    // Animal 41 is marked but 43 is current; with one mark the add goes to 43 only, and 41 stays
    // empty.
    moveTo(43);
    add("AB", 0);
    EXPECT_EQ(occurrences(43), QStringList{QStringLiteral("CONT|AB")});
    EXPECT_EQ(occurrences(41), QStringList());
    EXPECT_TRUE(w.cxGridGTA->isEnabled());

    data::TraceRecorder trace(Global_Library->DBXConnection);
    // Adding AB again finds it on 43: no write, and the tab still holds one row.
    add("AB", 0);
    EXPECT_EQ(writes(trace), QStringList());
    EXPECT_EQ(w.cds_OcorrenciaQualidade->recordCount(), 1);

    dialogs.clear();
    // With one animal the removal asks a different question; answering No keeps the row.
    dialogs.expect(QStringLiteral("Deseja excluir esta Ocorrência Qualidade?"), ui::mrNo);
    w.btnExcluirOcorrencias->Click();
    EXPECT_EQ(occurrences(43), QStringList{QStringLiteral("CONT|AB")});
    dialogs.expect(QStringLiteral("Deseja excluir esta Ocorrência Qualidade?"), ui::mrYes);
    w.btnExcluirOcorrencias->Click();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(occurrences(43), QStringList());
    EXPECT_EQ(w.cds_OcorrenciaQualidade->recordCount(), 0);
}

TEST_F(Occurrences, TheTabReadsItsListsAgainWhenActivated)
{
    TF_ManutencaoBrincosDetalhe& w = openOn(42);
    // These rows are written after the window opened, so they appear only if activating the tab
    // reads again.
    exec(kCont);
    exec(occurrenceRow(10, 42, 2, "B"));
    w.PageControl1->setActivePage(w.tabOcorrencias);
    EXPECT_EQ(listOf(*w.cds_Ocorrencia, "CODIGO"), (QStringList{QStringLiteral("HEM"), QStringLiteral("CONT")}));
    // Two rows for 42: the HEM|A it already had and the band B just inserted.
    EXPECT_EQ(w.cds_OcorrenciaQualidade->recordCount(), 2);
}

// A save the server refuses stores nothing and says so once; the entry
// stays open as the operator typed it (the animal held under it), and saved
// again it stores once.
TEST_F(Occurrences, ARefusedSaveStoresNothingAndTheSameEntryThenStoresOnce)
{
    TF_ManutencaoBrincosDetalhe& w = openOn(43, {kCont});
    data::Connection& conn = Global_Library->DBXConnection;
    const testing_backend::DatabaseRows before = testing_backend::databaseRows(conn);
    // From here any insert into the occurrence table fails on the server until the fault is
    // cleared.
    InjectedFault fault(file_, QStringLiteral("ARVEN_PEC.REGISTRO_ABATE_OCORRENCIA"), QStringLiteral("INSERT"));
    dialogs.clear();
    // Accepts whatever dialog comes and records it, so the test can count and inspect the errors
    // shown.
    dialogs.expectAny();
    w.btnInserirOcorrencias->Click();
    w.cds_OcorrenciaQualidade->fieldByName(QStringLiteral("ID_OCORRENCIA_QUALIDADE")).setValue(2);
    w.cds_OcorrenciaQualidade->fieldByName(QStringLiteral("BANDA")).setValue(QStringLiteral("A"));
    w.btnSalvarOcorrencia->click();  // as pressed: the application shows the error
    ASSERT_EQ(dialogs.records().size(), 1u);
    EXPECT_EQ(dialogs.records()[0].type, ui::DialogType::Error);
    EXPECT_TRUE(dialogs.records()[0].text.contains(QStringLiteral("injected fault")));
    EXPECT_FALSE(conn.inTransaction());
    // An empty difference means no row of any table changed.
    EXPECT_EQ(testing_backend::rowDifferences(before, testing_backend::databaseRows(conn)), QString());
    data::ClientDataSet& oc = *w.cds_OcorrenciaQualidade;
    EXPECT_EQ(oc.state(), data::DataSetState::Insert);
    EXPECT_EQ(oc.fieldByName(QStringLiteral("ID_OCORRENCIA_QUALIDADE")).asInteger(), 2);
    EXPECT_EQ(oc.fieldByName(QStringLiteral("BANDA")).asString(), QStringLiteral("A"));
    // Nothing waits to be applied, so the next save sends the typed row once.
    EXPECT_EQ(oc.changeCount(), 0);
    // The animal stays held while the refused entry is still open.
    EXPECT_FALSE(w.cxGridGTA->isEnabled());

    fault.clear();
    dialogs.clear();
    // Same entry, fault gone: it saves with no dialog and the tab returns to browsing.
    w.btnSalvarOcorrencia->click();
    EXPECT_TRUE(dialogs.records().empty());
    EXPECT_EQ(oc.state(), data::DataSetState::Browse);
    EXPECT_TRUE(w.cxGridGTA->isEnabled());
    EXPECT_EQ(occurrences(43), QStringList{QStringLiteral("CONT|A")});
    expectLoopEndedOn(43);
}

// Over the marked animals each save is its own: the one the server refuses
// is named once at the end, the others are stored; run again, it gets its
// occurrence once.
TEST_F(Occurrences, AMarkedAnimalTheServerRefusesIsNamedAndTheOthersStored)
{
    openOn(43, {kCont});
    click(41);
    click(43);
    const QStringList before41 = occurrences(41);
    // Only the insert for animal 41 fails; 43's insert goes through.
    InjectedFault fault(file_, QStringLiteral("ARVEN_PEC.REGISTRO_ABATE_OCORRENCIA"), QStringLiteral("INSERT"),
                        rowIs("NEW", "ID_REGISTRO_ABATE", 41));
    dialogs.clear();
    dialogs.expect(kGerar, ui::mrYes, ui::DialogType::Confirmation);
    // After the loop, one message names the single animal the server refused, C41.
    dialogs.expect(QStringLiteral("A ocorrência não foi gerada para 1 animal(is) marcado(s): C41"));
    detail->btnInserirOcorrencias->Click();
    detail->cds_OcorrenciaQualidade->fieldByName(QStringLiteral("ID_OCORRENCIA_QUALIDADE")).setValue(2);
    detail->cds_OcorrenciaQualidade->fieldByName(QStringLiteral("BANDA")).setValue(QStringLiteral("A"));
    detail->btnSalvarOcorrencia->Click();
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(occurrences(41), before41);
    EXPECT_EQ(occurrences(43), QStringList{QStringLiteral("CONT|A")});
    expectLoopEndedOn(43);

    fault.clear();
    // On the rerun 43 already has CONT|A and is skipped; only 41 is written, and the only dialog
    // recorded is the confirmation.
    add("A", ui::mrYes);
    EXPECT_EQ(dialogs.records().size(), 1u);
    EXPECT_EQ(occurrences(41), QStringList{QStringLiteral("CONT|A")});
    EXPECT_EQ(occurrences(43), QStringList{QStringLiteral("CONT|A")});
}

}  // namespace
}  // namespace arven::eartag_testing
