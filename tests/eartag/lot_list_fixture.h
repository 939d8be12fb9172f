#pragma once
// A small plant for the lot list and history windows: two companies, a
// finished day (12/12/2024) whose records are out of lot order, a day still
// being slaughtered (13/12/2024, "today"), a day without lots (11/12/2024),
// three logins (two with staff rows, one without). The connection module
// is set up as the library would, logged in as the test asks.
#include "eartag/lot_list_window.h"
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/os/clock.h"
#include "library/session_bootstrap.h"
#include "platform/ui/testing.h"
#include "session/global_library.h"
#include "tests/support/plant_copies.h"
#include "tests/support/plant_rows.h"
#include "tests/ui/ui_test_support.h"

#include <QCoreApplication>
#include <QFile>
#include <QFocusEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace arven::eartag_testing {

inline const QString kRolePassword = QStringLiteral("ROLE7TESTPASSWORD0000000000AB");
inline const QDate kYesterday(2024, 12, 12);
inline const QDate kToday(2024, 12, 13);
inline const QDate kEmptyDay(2024, 12, 11);

using arven::testing::animal;
using arven::testing::at;
using arven::testing::row;

// A lot as the lot list tests write it.
inline void lot(data::Connection& c, int id, int company, const QDate& day, int sequence, int farmer,
                const QVariant& destination, bool tracked, bool closed, int head = 10)
{
    arven::testing::lot(c, {id, company, day, sequence, farmer, destination, tracked, closed, head});
}

inline void fillPlant(data::Connection& c)
{
    row(c, QStringLiteral("ARVEN_FIS.EMPRESA"), {{"CODIGO_EMPRESA", 1}, {"RAZAO_SOCIAL", QStringLiteral("FRIGORÍFICO ALFA")}});
    row(c, QStringLiteral("ARVEN_FIS.EMPRESA"), {{"CODIGO_EMPRESA", 2}, {"RAZAO_SOCIAL", QStringLiteral("ABATEDOURO BETA")}});
    row(c, QStringLiteral("ARVEN_FIS.EMPRESA"), {{"CODIGO_EMPRESA", 3}, {"RAZAO_SOCIAL", QStringLiteral("OUTRA SEM PERMISSÃO")}});
    row(c, QStringLiteral("ARVEN_PEC.DESTINO_ABATE"), {{"ID_DESTINO_ABATE", 1}, {"SIGLA", QStringLiteral("EU")},
        {"DESCRICAO", QStringLiteral("União Europeia")}, {"UTILIZA_CRONOLOGIA", 1}, {"ATIVO", 1}});
    const char* farmers[] = {"JOÃO BATISTA PECUÁRIA", "MARIA DAS GRAÇAS CRIADORA", "PEDRO ÁLVARES"};
    const char* farms[] = {"FAZENDA BOA VISTA", "SÍTIO ALEGRE", "ESTÂNCIA SÃO JOÃO"};
    for (int i = 0; i < 3; ++i) {
        row(c, QStringLiteral("ARVEN_VEN.ENTIDADE"), {{"ID_ENTIDADE", i + 1}, {"NOME", QString::fromUtf8(farmers[i])}});
        row(c, QStringLiteral("ARVEN_PEC.PROPRIEDADE_RURAL"), {{"ID_PROPRIEDADE_RURAL", i + 1},
            {"DESCRICAO", QString::fromUtf8(farms[i])}, {"MUNICIPIO", QStringLiteral("Campo Grande")},
            {"UF", QStringLiteral("MS")}, {"ID_ENTIDADE", i + 1}});
    }
    // Staff: the supervisor may do everything, the operator may not reorganise.
    row(c, QStringLiteral("ARVEN_RH.FUNCIONARIO"), {{"ID_FUNCIONARIO", 1}, {"NOME", QStringLiteral("SUPERVISOR")},
        {"USERNAME", QStringLiteral("SUPERVISOR")}, {"CODIGO_EMPRESA", 1}, {"VISUALIZA_RASTREABILIDADE", 1},
        {"PERMITE_IMP_ETQ_MAN_BRINCO", 1}, {"PERMITE_REORGANIZAR_SEQ_ABATE", 1}});
    row(c, QStringLiteral("ARVEN_RH.FUNCIONARIO"), {{"ID_FUNCIONARIO", 2}, {"NOME", QStringLiteral("OPERADOR")},
        {"USERNAME", QStringLiteral("OPERADOR")}, {"CODIGO_EMPRESA", 1}, {"VISUALIZA_RASTREABILIDADE", 1},
        {"PERMITE_IMP_ETQ_MAN_BRINCO", 1}, {"PERMITE_REORGANIZAR_SEQ_ABATE", 0}});

    // Yesterday, company 1: finished. The lots went to the line in the wrong
    // order (lot sequence 2 first), which a reorganisation puts right.
    lot(c, 10, 1, kYesterday, 2, 2, QVariant(), true, true, 12);
    lot(c, 11, 1, kYesterday, 1, 1, 1, true, true, 8);
    lot(c, 12, 1, kYesterday, 3, 3, 1, false, true, 5);
    animal(c, 1, 10, 1, kYesterday, 1);
    animal(c, 2, 10, 1, kYesterday, 2);
    animal(c, 3, 11, 1, kYesterday, 3);
    animal(c, 4, 11, 1, kYesterday, 4);
    animal(c, 5, 12, 1, kYesterday, 5);
    // Yesterday, company 2: a lot of its own.
    lot(c, 20, 2, kYesterday, 1, 3, 1, true, true, 4);
    animal(c, 6, 20, 2, kYesterday, 1);
    // Today, company 1: the tracked lot is not finished yet. Its animal is
    // fourth in the day (the detail window's lot 40 holds the first three).
    lot(c, 30, 1, kToday, 1, 1, 1, true, false, 6);
    animal(c, 7, 30, 1, kToday, 4);
}

class LotListTest : public ui::testing::WindowTest {
protected:
    static void SetUpTestSuite() { createPlant(fillPlant); }

    // The suite's plant, made once per test group with the three logins and
    // the rows `fill` writes; each test works on its own copy.
    static void createPlant(void (*fill)(data::Connection&))
    {
        ui::testing::WindowTest::SetUpTestSuite();
        plant_ = new testing_backend::PlantCopies(testing_backend::PlantRecipe{
            QStringLiteral("%1:%2").arg(QLatin1String(__FILE__), testing_backend::functionKey(fill)),
            kRolePassword,
            {{QStringLiteral("SUPERVISOR"), QStringLiteral("sup-pass-1"), {1, 2}},
             {QStringLiteral("OPERADOR"), QStringLiteral("op-pass-1"), {1}},
             {QStringLiteral("ESTAGIARIO"), QStringLiteral("est-pass-1"), {1}}},
            fill});
    }
    static void TearDownTestSuite()
    {
        delete plant_;
        plant_ = nullptr;
    }

    void SetUp() override
    {
        if (!testing_backend::PlantCopies::available()) GTEST_SKIP() << testing_backend::PlantCopies::skipReason().toStdString();
        // Each test works on its own copy: reorganisations change the plant.
        file_ = plant_->copy(work_.path());
        previousClock_ = os::setLocalClock(&clock_);
        Global_Library = new TGlobal_Library;
        server::useSuiteDriver(Global_Library->DBXConnection, {[] { return at(kToday, 10, 30); }, {}});
    }

    void TearDown() override
    {
        window.reset();
        delete Global_Library;
        Global_Library = nullptr;
        os::setLocalClock(previousClock_);
        if (plant_) plant_->drop();
    }

    void login(const QString& user, const QString& password, int company = 1)
    {
        library::openConnectionModule(*Global_Library, {file_, user, password, QString::number(company)}, kRolePassword);
    }
    void loginSupervisor() { login(QStringLiteral("SUPERVISOR"), QStringLiteral("sup-pass-1")); }

    // Creates and shows the lot list as the export does (non-modal here).
    TF_ManutencaoBrincos& open()
    {
        window = std::make_unique<TF_ManutencaoBrincos>();
        F_ManutencaoBrincos = window.get();
        window->initialize();
        window->Show();
        return *window;
    }

    // Another day: typed into the date edit, then focus leaves it.
    void searchDay(const QDate& day);

    std::vector<QStringList> shownRows() const { return window->cds_brincosDBTableView1->viewRows(); }

    // The day's slaughter sequences by record id.
    std::map<int, int> sequences(const QDate& day)
    {
        data::Query q(&Global_Library->DBXConnection);
        q.setSQL(QStringLiteral("SELECT ID_REGISTRO_ABATE, SEQUENCIA_ABATE FROM ARVEN_PEC.REGISTRO_ABATE "
                                "WHERE DATA_ABATE = :D ORDER BY ID_REGISTRO_ABATE"));
        q.paramByName(QStringLiteral("D")).setAsDateTime(at(day));
        q.open();
        std::map<int, int> out;
        for (; !q.eof(); q.next())
            out[static_cast<int>(q.field(0).asInteger())] = static_cast<int>(q.field(1).asInteger());
        return out;
    }

    os::FixedClock clock_{at(kToday, 10, 30)};
    const os::Clock* previousClock_ = nullptr;
    QTemporaryDir work_;
    QString file_;  // the plant copy: a file, or a PostgreSQL database's address
    std::unique_ptr<TF_ManutencaoBrincos> window;
    ui::testing::ScriptedDialogs dialogs{ui::testing::gtestReporter()};

    static inline testing_backend::PlantCopies* plant_ = nullptr;
};

inline void LotListTest::searchDay(const QDate& day)
{
    window->cxDateEditDataAbate->setDate(day);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(window->cxDateEditDataAbate, &out);
}

}  // namespace arven::eartag_testing
