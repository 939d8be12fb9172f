// What each login may do through the windows, tried as an operator would
// and as a changed client could (a hidden or disabled button's handler run
// anyway): the windows offer only what the login's employee flags and
// session restrictions allow, and what they do not offer the database
// refuses with the rule's own words, shown once, with nothing written.
//
// The logins of the plant (companies 1, 2 and 3 exist):
//   SUPERVISOR  companies 1, 2; every staff flag; no restriction
//   OPERADOR    company 1; edits and prints, may not reorganise; NO_DELETE
//   CONSULTA    company 1; a staff row that would let it edit and reorganise
//               (not print), but NO_INSERT, NO_UPDATE and NO_DELETE
//   ESTAGIARIO  company 1; no staff row, so no flag at all
#include "lot_detail_anomaly_fixture.h"
#include "lot_detail_selection_fixture.h"

#include "platform/server/rights_messages.h"
#include "tests/support/database_rows.h"
#include "tests/support/test_logins.h"

#include <QTest>
#include <functional>

namespace arven::eartag_testing {
namespace {

namespace rights = server::rights;
using testing_backend::databaseRows;
using testing_backend::rowDifferences;
using testing_backend::testPassword;

QString text(const char* s) { return QString::fromUtf8(s); }

void fillRightsPlant(data::Connection& c)
{
    fillAnomalyPlant(c);
    row(c, QStringLiteral("ARVEN_RH.FUNCIONARIO"), {{"ID_FUNCIONARIO", 3}, {"NOME", QStringLiteral("CONSULTA")},
        {"USERNAME", QStringLiteral("CONSULTA")}, {"CODIGO_EMPRESA", 1}, {"VISUALIZA_RASTREABILIDADE", 1},
        {"PERMITE_IMP_ETQ_MAN_BRINCO", 0}, {"PERMITE_REORGANIZAR_SEQ_ABATE", 1}});
}

server::LoginAccount account(const char* user, std::vector<int> companies, bool noInsert, bool noUpdate, bool noDelete)
{
    server::LoginAccount a;
    a.username = QString::fromLatin1(user);
    a.password = testPassword(a.username);
    a.companies = std::move(companies);
    a.noInsert = noInsert;
    a.noUpdate = noUpdate;
    a.noDelete = noDelete;
    return a;
}

class LoginRights : public LotDetailSelectionTest {
protected:
    static void SetUpTestSuite()
    {
        ui::testing::WindowTest::SetUpTestSuite();
        plant_ = new testing_backend::PlantCopies(testing_backend::PlantRecipe{
            QStringLiteral("%1:%2").arg(QLatin1String(__FILE__), testing_backend::functionKey(fillRightsPlant)),
            kRolePassword,
            {account("SUPERVISOR", {1, 2}, false, false, false), account("OPERADOR", {1}, false, false, true),
             account("CONSULTA", {1}, true, true, true), account("ESTAGIARIO", {1}, false, false, false)},
            fillRightsPlant});
    }

    TF_ManutencaoBrincosDetalhe& openAs(const QString& user, int animal)
    {
        TF_ManutencaoBrincosDetalhe& w = openDetail(40, user, testPassword(user));
        moveTo(animal);
        dialogs.clear();
        return w;
    }

    // Runs `action` as the event loop runs an operator's click (an error is
    // shown by the application object) and returns every text shown.
    QStringList shownBy(const std::function<void()>& action)
    {
        dialogs.clear();
        ui::invoke(action);
        return dialogs.texts();
    }

    // The one error a direct post or deletion raises (the application shows
    // it); a silent abort is no refusal of the database's.
    static QString refusalOf(const std::function<void()>& action)
    {
        try {
            action();
        } catch (const EAbort&) {
            return QStringLiteral("(aborted)");
        } catch (const Exception& e) {
            return e.message();
        }
        return QStringLiteral("(nothing refused)");
    }

    data::Connection& db() { return Global_Library->DBXConnection; }

    // Every row of the plant, read as its owner on a connection of its own:
    // the login's connection sees neither the credentials nor, on the
    // server, the companies it may not work for.
    testing_backend::DatabaseRows plantRows()
    {
        testing_backend::DatabaseRows rows;
        testing_backend::fillCopy(file_, [&rows](data::Connection& c) { rows = databaseRows(c); });
        return rows;
    }
};

// A control as the operator finds it.
QString stateOf(const QWidget* w)
{
    if (w->isHidden()) return QStringLiteral("hidden");
    return w->isEnabled() ? QStringLiteral("on") : QStringLiteral("off");
}

struct OfferCase {
    const char* login;
    // b_Exclui, b_Imprime, b_AdiantaSeq, b_adicionaAnomalia,
    // b_excluiAnomalia, btnInserirOcorrencias, btnExcluirOcorrencias
    const char* buttons;
    bool marks;         // the mark column
    bool gridDeletes;   // Ctrl+Delete in the animals grid
    bool autoEdit;      // typing in a cell starts editing
};

void PrintTo(const OfferCase& c, std::ostream* os) { *os << c.login; }

class WindowOffers : public LoginRights, public ::testing::WithParamInterface<OfferCase> {};

TEST_P(WindowOffers, TheDetailWindowOffersOnlyWhatTheLoginMayDo)
{
    const OfferCase& c = GetParam();
    TF_ManutencaoBrincosDetalhe& w = openAs(QString::fromLatin1(c.login), 43);
    const QStringList states{stateOf(w.b_Exclui), stateOf(w.b_Imprime), stateOf(w.b_AdiantaSeq), stateOf(w.b_adicionaAnomalia),
                             stateOf(w.b_excluiAnomalia), stateOf(w.btnInserirOcorrencias), stateOf(w.btnExcluirOcorrencias)};
    EXPECT_EQ(states.join(QLatin1Char(' ')), QString::fromLatin1(c.buttons));
    EXPECT_EQ(w.cbEtiquetas->Visible(), c.marks);
    EXPECT_EQ(w.DTVGta->OptionsEditing(), c.marks);
    EXPECT_EQ(w.DTVGta->OptionsDeleting(), c.gridDeletes);
    EXPECT_EQ(w.ds_Brincos->autoEdit(), c.autoEdit);

    // Ctrl+Delete in the grid: asks and deletes only where the grid deletes.
    const auto before = plantRows();
    if (c.gridDeletes) dialogs.expect(QStringLiteral("Deseja excluir registro?"), ui::mrNo);
    QTest::keyClick(w.DTVGta, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(dialogs.texts().size(), c.gridDeletes ? 1 : 0);
    EXPECT_EQ(rowDifferences(before, plantRows()), QString());
}

INSTANTIATE_TEST_SUITE_P(
    Logins, WindowOffers,
    ::testing::Values(OfferCase{"SUPERVISOR", "on on on on on on on", true, true, true},
                      // NO_DELETE: the deletions stay in sight, disabled.
                      OfferCase{"OPERADOR", "off on hidden on off on off", true, false, true},
                      // Read only: the staff row's flags show the buttons, the restrictions
                      // disable them, and the grid is read as without the editing flag.
                      OfferCase{"CONSULTA", "off off off off off off off", false, false, false},
                      // No staff row: nothing that edits is shown.
                      OfferCase{"ESTAGIARIO", "hidden hidden hidden hidden hidden on on", false, false, false}),
    [](const ::testing::TestParamInfo<OfferCase>& i) { return std::string(i.param.login); });

TEST_F(LoginRights, TheLotListOffersTheSequenceOnlyWithTheFlagAndWithoutNoUpdate)
{
    clock_.set(at(kYesterday, 8));
    struct {
        const char* login;
        const char* reorganise;
    } cases[] = {{"SUPERVISOR", "on"}, {"OPERADOR", "hidden"}, {"CONSULTA", "off"}, {"ESTAGIARIO", "hidden"}};
    for (const auto& c : cases) {
        login(QString::fromLatin1(c.login), testPassword(QString::fromLatin1(c.login)));
        TF_ManutencaoBrincos& w = open();
        EXPECT_EQ(stateOf(w.b_Reorganizar), QString::fromLatin1(c.reorganise)) << c.login;
        window.reset();
        Global_Library->DBXConnection.close();
    }
}

// --- attempts the windows do not offer: refused by the database ---

TEST_F(LoginRights, NoDeleteRefusesDeletingAnimalsAndAnomalies)
{
    TF_ManutencaoBrincosDetalhe& w = openAs(QStringLiteral("OPERADOR"), 43);
    click(43);
    const auto before = plantRows();
    dialogs.expect(QStringLiteral("Deseja excluir o(s) registro(s) selecionado(s)?"), ui::mrYes).expectAny();
    EXPECT_EQ(shownBy(w.b_Exclui->OnClick),
              (QStringList{QStringLiteral("Deseja excluir o(s) registro(s) selecionado(s)?"), text(rights::kNoDelete)}));
    EXPECT_EQ(rowDifferences(before, plantRows()), QString());
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(animalsOfLot().size(), 3);

    // Animal 41's anomaly, deleted from its tab.
    moveTo(41);
    ASSERT_EQ(w.cds_HistoricoAnomalia->recordCount(), 1);
    EXPECT_EQ(refusalOf([&] { w.cds_HistoricoAnomalia->deleteRecord(); }), text(rights::kNoDelete));
    EXPECT_EQ(rowDifferences(before, plantRows()), QString());
}

TEST_F(LoginRights, NoUpdateRefusesAPostAndKeepsTheRowAsTyped)
{
    TF_ManutencaoBrincosDetalhe& w = openAs(QStringLiteral("CONSULTA"), 43);
    const auto before = plantRows();
    edit({{"NUMERO_BRINCO", QStringLiteral("DIA-C")}});
    // On the server a read-only login's role holds no write grant at all:
    // the general refusal, with the server's reason.
    const QString refusal = refusalOf([&] { w.cds_Brincos->post(); });
    if (testing_backend::engineUnderTest() == testing_backend::Backend::Postgres)
        EXPECT_TRUE(refusal.startsWith(text(rights::kInsufficientPrivileges) + QStringLiteral(" (permission denied"))) << refusal.toStdString();
    else
        EXPECT_EQ(refusal, text(rights::kNoUpdate));
    EXPECT_EQ(w.cds_Brincos->state(), data::DataSetState::Edit);
    EXPECT_EQ(w.cds_Brincos->fieldByName(QStringLiteral("NUMERO_BRINCO")).asString(), QStringLiteral("DIA-C"));
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(rowDifferences(before, plantRows()), QString());
}

TEST_F(LoginRights, NoInsertRefusesAnAnomalyAndAnOccurrence)
{
    TF_ManutencaoBrincosDetalhe& w = openAs(QStringLiteral("CONSULTA"), 43);
    const auto before = plantRows();
    // Each typed and saved as the operator would: the row's number is drawn
    // when the row opens, the row written when it is saved.
    // On the server a read-only login's role holds no write grant at all:
    // the general refusal, with the server's reason.
    const bool server = testing_backend::engineUnderTest() == testing_backend::Backend::Postgres;
    const auto expectRefusal = [&](const QString& refusal) {
        if (server)
            EXPECT_TRUE(refusal.startsWith(text(rights::kInsufficientPrivileges) + QStringLiteral(" (permission denied")))
                << refusal.toStdString();
        else
            EXPECT_EQ(refusal, text(rights::kNoInsert));
    };
    data::ClientDataSet& tab = *w.cds_HistoricoAnomalia;
    expectRefusal(refusalOf([&] {
        tab.append();
        tab.fieldByName(QStringLiteral("PONTO_CONTROLE")).setValue(QStringLiteral("CUR"));
        tab.fieldByName(QStringLiteral("MOTIVO_DESCLASSIFICACAO")).setValue(QStringLiteral("TODOS"));
        tab.post();
    }));
    if (tab.state() != data::DataSetState::Browse) tab.cancel();

    data::ClientDataSet& oc = *w.cds_OcorrenciaQualidade;
    dialogs.expectAny();
    const QStringList shown = shownBy([&] {
        oc.append();
        oc.fieldByName(QStringLiteral("ID_REGISTRO_ABATE_OCORRENCIA")).setValue(900);
        oc.fieldByName(QStringLiteral("ID_OCORRENCIA_QUALIDADE")).setValue(1);
        oc.fieldByName(QStringLiteral("BANDA")).setValue(QStringLiteral("A"));
        w.btnSalvarOcorrencia->OnClick();
    });
    ASSERT_EQ(shown.size(), 1);
    expectRefusal(shown.front());
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(rowDifferences(before, plantRows()), QString());
}

TEST_F(LoginRights, WithoutTheEditingFlagAPostIsRefused)
{
    TF_ManutencaoBrincosDetalhe& w = openAs(QStringLiteral("ESTAGIARIO"), 43);
    const auto before = plantRows();
    edit({{"NUMERO_BRINCO", QStringLiteral("DIA-C")}});
    EXPECT_EQ(refusalOf([&] { w.cds_Brincos->post(); }), text(rights::kNoEditing));
    EXPECT_EQ(w.cds_Brincos->state(), data::DataSetState::Edit);
    EXPECT_EQ(rowDifferences(before, plantRows()), QString());
}

TEST_F(LoginRights, WithoutTheReorganisingFlagMovesAndReorganisationsAreRefused)
{
    TF_ManutencaoBrincosDetalhe& w = openAs(QStringLiteral("OPERADOR"), 42);
    const auto before = plantRows();
    dialogs.expectAny();
    EXPECT_EQ(shownBy(w.b_RetardaSeq->OnClick), QStringList{text(rights::kNoReorganising)});
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(rowDifferences(before, plantRows()), QString());
    detail.reset();
    window.reset();
    db().close();

    // The whole day, from the lot list.
    clock_.set(at(kYesterday, 8));
    login(QStringLiteral("OPERADOR"), testPassword(QStringLiteral("OPERADOR")));
    TF_ManutencaoBrincos& list = open();
    const auto day = plantRows();
    dialogs.expect(QStringLiteral("Deseja reorganizar toda a sequência de abate do dia: 12/12/2024?"), ui::mrYes).expectAny();
    EXPECT_EQ(shownBy([&] { list.b_ReorganizarClick(); }),
              (QStringList{QStringLiteral("Deseja reorganizar toda a sequência de abate do dia: 12/12/2024?"),
                           QStringLiteral("Erro:") + text(rights::kNoReorganising)}));
    EXPECT_EQ(rowDifferences(day, plantRows()), QString());
}

TEST_F(LoginRights, WithoutThePrintingFlagNothingIsPrintedOrMarked)
{
    TF_ManutencaoBrincosDetalhe& w = openAs(QStringLiteral("CONSULTA"), 43);
    const auto before = plantRows();
    dialogs.expectAny();
    const QStringList shown = shownBy(w.b_Imprime->OnClick);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.front().startsWith(QStringLiteral("Atenção! Usuário sem permissão para imprimir Etiquetas")));
    EXPECT_EQ(rowDifferences(before, plantRows()), QString());
}

// The server reads a login only its companies' rows; the embedded file
// (one station) holds a login to them where it writes.
TEST_F(LoginRights, ACompanyNotPermittedIsNotReadOnTheServerNorWrittenAnywhere)
{
    const bool server = testing_backend::engineUnderTest() == testing_backend::Backend::Postgres;
    clock_.set(at(kYesterday, 8));
    login(QStringLiteral("OPERADOR"), testPassword(QStringLiteral("OPERADOR")), 2);
    TF_ManutencaoBrincos& w = open();
    // The box offers company 1 only and starts empty on the session's 2.
    EXPECT_TRUE(data::isNull(w.DBLookupComboBoxEmpresa->KeyValue()));
    ASSERT_EQ(w.cds_Empresa->recordCount(), 1);
    EXPECT_EQ(w.lotSelection().permittedCompanies, QList<double>{1.0});
    // Company 2 forced into the box.
    w.DBLookupComboBoxEmpresa->setKeyValue(2.0);
    w.B_LocalizaClick();
    if (server) {
        EXPECT_TRUE(w.Main_CDS->isEmpty());
    }

    // Lot 60 of company 2 opened anyway (today's, with animal 61).
    LotSelection forged = w.lotSelection();
    forged.lotId = 60.0;
    forged.company = 2.0;
    forged.day = kToday;
    forged.editable = true;
    detail = std::make_unique<TF_ManutencaoBrincosDetalhe>(forged);
    detail->initialize();
    detail->Show();
    if (server) {
        EXPECT_TRUE(detail->cds_Brincos->isEmpty());
        return;
    }
    ASSERT_TRUE(detail->cds_Brincos->locate(QStringLiteral("ID_REGISTRO_ABATE"), 61));
    const auto before = plantRows();
    edit({{"SITUACAO", QStringLiteral("Não Conforme")}});
    EXPECT_EQ(refusalOf([&] { detail->cds_Brincos->post(); }), text(rights::kCompanyNotPermitted).arg(2));
    EXPECT_EQ(detail->cds_Brincos->state(), data::DataSetState::Edit);
    EXPECT_EQ(rowDifferences(before, plantRows()), QString());
}

// --- what each login may do still works ---

TEST_F(LoginRights, AllowedActionsStillWork)
{
    // The operator edits its animals and records anomalies.
    TF_ManutencaoBrincosDetalhe& w = openAs(QStringLiteral("OPERADOR"), 43);
    edit({{"NUMERO_BRINCO", QStringLiteral("DIA-C")}});
    ASSERT_TRUE(post());
    w.b_adicionaAnomalia->Click();
    w.cds_HistoricoAnomalia->fieldByName(QStringLiteral("PONTO_CONTROLE")).setValue(QStringLiteral("CUR"));
    w.cds_HistoricoAnomalia->fieldByName(QStringLiteral("MOTIVO_DESCLASSIFICACAO")).setValue(QStringLiteral("TODOS"));
    w.cds_HistoricoAnomalia->post();
    EXPECT_EQ(rows(QStringLiteral("SELECT NUMERO_BRINCO FROM ARVEN_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = 43")),
              QStringList{QStringLiteral("DIA-C")});
    EXPECT_EQ(rows(QStringLiteral("SELECT MOTIVO_DESCLASSIFICACAO FROM ARVEN_PEC.HISTORICO_ANOMALIA WHERE ID_REGISTRO_ABATE = 43")),
              QStringList{QStringLiteral("TODOS")});
    detail.reset();
    window.reset();
    db().close();

    // The read-only login still reads its lots.
    openAs(QStringLiteral("CONSULTA"), 41);
    EXPECT_EQ(detail->cds_Brincos->recordCount(), 3);
    detail.reset();
    window.reset();
    db().close();

    // The supervisor moves and deletes.
    TF_ManutencaoBrincosDetalhe& s = openAs(QStringLiteral("SUPERVISOR"), 42);
    s.b_RetardaSeq->Click();
    EXPECT_EQ(animalsOfLot(), (QStringList{QStringLiteral("41|1"), QStringLiteral("42|3"), QStringLiteral("43|2")}));
    moveTo(43);
    click(43);
    dialogs.expect(QStringLiteral("Deseja excluir o(s) registro(s) selecionado(s)?"), ui::mrYes);
    s.b_Exclui->Click();
    EXPECT_EQ(animalsOfLot(), (QStringList{QStringLiteral("41|1"), QStringLiteral("42|3")}));
}

}  // namespace
}  // namespace arven::eartag_testing
