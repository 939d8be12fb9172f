/*
 * Shared fixture for the label tests: each suite builds one plant database through PlantCopies
 * from a fill function (fillLabelRows unless a suite sets fill_ first), and each test takes its
 * own copy of it. SetUp installs the Workstation environment and opens the connection module as
 * OPERADOR on company 1 with a fixed clock; TearDown deletes the library, restores the environment
 * and drops the copy, in that order. db() and value() read the test's copy through the logged-in
 * connection.
 */
#pragma once
// A suite database for the label tests: the connection module logged in on
// company 1 at the workstation BALANCA01, a label layout 1 and a small
// table of label rows the layouts' statements read.
#include "platform/data/connection.h"
#include "platform/data/query.h"
#include "platform/os/environment.h"
#include "library/session_bootstrap.h"
#include "session/global_library.h"
#include "tests/support/plant_copies.h"
#include "tests/support/settings_file.h"
#include "tests/support/plant_rows.h"
#include "tests/ui/ui_test_support.h"

#include <QFile>
#include <QTemporaryDir>

namespace arven::labels_testing {

using arven::testing::row;

// Used both when the plant is built and when each test logs in, so the two always agree.
inline const QString kRolePassword = QStringLiteral("ROLE7TESTPASSWORD0000000000AB");

// Its ClientName is lower case, yet the send tests log the station as BALANCA01, and the computer
// name differs from it, so the station is taken from ClientName.
class Workstation final : public os::Environment {
public:
    QString variable(const QString& name) const override
    {
        return name == QLatin1String("ClientName") ? clientName : QString();
    }
    QString computerName() const override { return ownName; }
    QString clientName = QStringLiteral("balanca01");
    QString ownName = QStringLiteral("servidor-da-planta-01");
};

// The test table's rows cover a null NOME, a null LOTE and a HEX value holding a character outside
// 0-9 and A-F.
inline void fillLabelRows(data::Connection& c)
{
    c.execSQL(QStringLiteral("CREATE TABLE ETIQUETA_TESTE (ID NUMBER(5), NOME VARCHAR2(40), HEX VARCHAR2(40), "
                             "LOTE VARCHAR2(20))"));
    c.execSQL(QStringLiteral("INSERT INTO ETIQUETA_TESTE VALUES (1, 'Boi Nelore', '41004200', 'L1')"));
    c.execSQL(QStringLiteral("INSERT INTO ETIQUETA_TESTE VALUES (2, NULL, '00410042', 'L2')"));
    c.execSQL(QStringLiteral("INSERT INTO ETIQUETA_TESTE VALUES (3, 'Carcaça', '4100G200', NULL)"));
    row(c, QStringLiteral("ARVEN_VEN.LAYOUT_EXP"), {{"ID_LAYOUT_EXP", 1}, {"DESCRICAO", QStringLiteral("Classificação")},
        {"NOVO_LAYOUT", 1}, {"ATIVO", 1}});
    // Company 1's station BALANCA01 prints at resolution code 1.
    row(c, QStringLiteral("ARVEN_PCP.PARAMETRO_BALANCA"), {{"CODIGO_EMPRESA", 1}, {"ESTACAO", QStringLiteral("BALANCA01")},
        {"RESOLUCAO_IMPRESSORA_ZEBRA", 1}});
    // Another company's row for the same station must not count.
    row(c, QStringLiteral("ARVEN_PCP.PARAMETRO_BALANCA"), {{"CODIGO_EMPRESA", 2}, {"ESTACAO", QStringLiteral("BALANCA01")},
        {"RESOLUCAO_IMPRESSORA_ZEBRA", 3}});
}

class LabelDbTest : public ui::testing::WindowTest {
protected:
    static void SetUpTestSuite()
    {
        ui::testing::WindowTest::SetUpTestSuite();
        // A suite that set fill_ before calling this gets its own fill; otherwise the label rows
        // alone.
        void (*fill)(data::Connection&) = fill_ ? fill_ : fillLabelRows;
        // The plant's key joins this file with the fill function, so a different fill gets its own
        // plant; its single login, OPERADOR, may use companies 1 and 2.
        plant_ = new testing_backend::PlantCopies(testing_backend::PlantRecipe{
            QStringLiteral("%1:%2").arg(QLatin1String(__FILE__), testing_backend::functionKey(fill)), kRolePassword,
            {{QStringLiteral("OPERADOR"), QStringLiteral("op-pass-1"), {1, 2}}}, fill});
    }
    static void TearDownTestSuite()
    {
        delete plant_;
        plant_ = nullptr;
    }
    void SetUp() override
    {
        if (!testing_backend::PlantCopies::available()) GTEST_SKIP() << testing_backend::PlantCopies::skipReason().toStdString();
        file_ = plant_->copy(work_.path());
        previousEnv_ = os::setEnvironment(&station);
        Global_Library = new TGlobal_Library;
        // The clock passed here is fixed, so every time the session reads is the same in every
        // run.
        library::openConnectionModule(*Global_Library, {file_, QStringLiteral("OPERADOR"), QStringLiteral("op-pass-1"), QStringLiteral("1")},
                                      kRolePassword, {[] { return arven::testing::at(QDate(2024, 12, 13), 10, 30); }, {}});
    }
    void TearDown() override
    {
        delete Global_Library;
        Global_Library = nullptr;
        os::setEnvironment(previousEnv_);
        if (plant_) plant_->drop();
    }

    data::Connection& db() { return Global_Library->DBXConnection; }
    // First column of the first row, or a null QVariant when there is no row.
    QVariant value(const QString& select)
    {
        data::Query q(&db());
        q.setSQL(select);
        q.open();
        return q.eof() ? QVariant() : q.field(0).value();
    }

    Workstation station;
    QTemporaryDir work_;
    // Port names read this (absent) file, never the developer's settings.
    arven::testing::ScopedSettingsFile settings_{work_.filePath(QStringLiteral("arven.conf"))};
    QString file_;  // the plant copy: a file, or a PostgreSQL database's address
    const os::Environment* previousEnv_ = nullptr;

    // Read only inside SetUpTestSuite; subclasses set it just around that call.
    static inline void (*fill_)(data::Connection&) = nullptr;
    static inline testing_backend::PlantCopies* plant_ = nullptr;
};

}  // namespace arven::labels_testing
