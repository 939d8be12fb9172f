/*
 * Builds a plant once per suite and runs scripts in process against a per-test copy of it.
 * SetUpTestSuite creates the plant with fillPlant's rows and one SUPERVISOR login. Each SetUp
 * copies the plant, writes the role password to a settings file named through ARVEN_SETTINGS,
 * fixes the local clock, loads the library and gives the suite driver its own fixed clock. run()
 * parses a script and runs it with the copy's connection parameters, collecting status, output,
 * errors and wake-ups into a ScriptResult. TearDown exits the library and then undoes the clock
 * and the environment.
 */
#pragma once
// A small plant for script runs: one company with a finished day
// (yesterday: lot 10 went to the line second but holds the first animals,
// so a reorganisation swaps the lots' animals) and a day still being
// slaughtered (today). Scripts run in process, with the clocks fixed, and
// their output and errors are kept as text.
#include "host/script_parser.h"
#include "host/script_runner.h"
#include "library/library_main.h"
#include "platform/data/connection.h"
#include "platform/os/clock.h"
#include "platform/os/settings.h"
#include "platform/server/suite_session.h"
#include "session/global_library.h"
#include "tests/support/plant_copies.h"
#include "tests/support/plant_rows.h"

#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

namespace arven::host::testing {

inline const QString kRole = QStringLiteral("SCRIPTROLEPASSWORD0123456789A");
inline const QString kLoginPassword = QStringLiteral("sup-pass-1");
// kToday and kYesterday are the two days fillPlant fills; the clocks are fixed at ten o'clock of
// kToday.
inline const QDate kToday(2024, 12, 13);
inline const QDate kYesterday(2024, 12, 12);

using arven::testing::at;
// A thin forwarder, so the plant code below reads in this namespace.
inline void insert(data::Connection& c, const QString& table, data::NamedValues values) { arven::testing::row(c, table, values); }

// The script tests' lots: company 1, destination 1, tracked, two head.
inline void lot(data::Connection& c, int id, const QDate& day, int sequence, int farmer, bool closed)
{
    arven::testing::lot(c, {id, 1, day, sequence, farmer, 1, true, closed, 2});
}

inline void animal(data::Connection& c, int id, int lotId, const QDate& day, int sequence)
{
    arven::testing::animal(c, id, lotId, 1, day, sequence);
}

// The supervisor row carries the permissions the scripts need for traceability, manual ear-tag
// labels and reorganising the slaughter sequence.
inline void fillPlant(data::Connection& c)
{
    insert(c, QStringLiteral("ARVEN_FIS.EMPRESA"), {{"CODIGO_EMPRESA", 1}, {"RAZAO_SOCIAL", QStringLiteral("FRIGORÍFICO ALFA")}});
    insert(c, QStringLiteral("ARVEN_PEC.DESTINO_ABATE"), {{"ID_DESTINO_ABATE", 1}, {"SIGLA", QStringLiteral("EU")},
        {"DESCRICAO", QStringLiteral("União Europeia")}, {"UTILIZA_CRONOLOGIA", 1}, {"ATIVO", 1}});
    const char* farmers[] = {"JOÃO BATISTA PECUÁRIA", "MARIA DAS GRAÇAS CRIADORA"};
    for (int i = 0; i < 2; ++i) {
        insert(c, QStringLiteral("ARVEN_VEN.ENTIDADE"), {{"ID_ENTIDADE", i + 1}, {"NOME", QString::fromUtf8(farmers[i])}});
        insert(c, QStringLiteral("ARVEN_PEC.PROPRIEDADE_RURAL"), {{"ID_PROPRIEDADE_RURAL", i + 1},
            {"DESCRICAO", QStringLiteral("FAZENDA %1").arg(i + 1)}, {"MUNICIPIO", QStringLiteral("Campo Grande")},
            {"UF", QStringLiteral("MS")}, {"ID_ENTIDADE", i + 1}});
    }
    insert(c, QStringLiteral("ARVEN_RH.FUNCIONARIO"), {{"ID_FUNCIONARIO", 1}, {"NOME", QStringLiteral("SUPERVISOR")},
        {"USERNAME", QStringLiteral("SUPERVISOR")}, {"CODIGO_EMPRESA", 1}, {"VISUALIZA_RASTREABILIDADE", 1},
        {"PERMITE_IMP_ETQ_MAN_BRINCO", 1}, {"PERMITE_REORGANIZAR_SEQ_ABATE", 1}});
    insert(c, QStringLiteral("ARVEN_PEC.RACA"), {{"ID_RACA", 1}, {"DESCRICAO", QStringLiteral("NELORE")}});
    insert(c, QStringLiteral("ARVEN_PEC.RACA"), {{"ID_RACA", 2}, {"DESCRICAO", QStringLiteral("ANGUS")}});
    // Lot 10 has sequence 2 but animals 1 and 2, and lot 11 has sequence 1 but animals 3 and 4.
    // The lot order therefore disagrees with the animal order.
    lot(c, 10, kYesterday, 2, 2, true);
    lot(c, 11, kYesterday, 1, 1, true);
    animal(c, 1, 10, kYesterday, 1);
    animal(c, 2, 10, kYesterday, 2);
    animal(c, 3, 11, kYesterday, 3);
    animal(c, 4, 11, kYesterday, 4);
    // Today's only lot is still open and holds a single animal.
    lot(c, 30, kToday, 1, 1, false);
    animal(c, 7, 30, kToday, 1);
}

// What a run printed and returned.
struct ScriptResult {
    // -1 until the runner returns a status.
    int status = -1;
    QString out;
    QString err;
    long wakeups = 0;  // how often the runner woke
};

class ScriptTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The plant's fill function is fillPlant, and its login matches the user and password that
        // run() sends.
        plant_ = new testing_backend::PlantCopies(
            testing_backend::PlantRecipe{QStringLiteral("script plant"), kRole, {{QStringLiteral("SUPERVISOR"), kLoginPassword, {1}}},
                                         fillPlant});
    }
    static void TearDownTestSuite()
    {
        delete plant_;
        plant_ = nullptr;
    }

    void SetUp() override
    {
        // Each test on its own copy: the scripts change the file.
        file_ = plant_->copy(work_.path());
        const QString settings = work_.filePath(QStringLiteral("arven.conf"));
        // The role password goes into this test's own settings file, and the ARVEN_SETTINGS
        // variable points at that file.
        os::writeSetting(QString::fromLatin1(os::kRolePasswordSetting), kRole, settings);
        qputenv("ARVEN_SETTINGS", settings.toLocal8Bit());
        // The local clock is fixed before the library loads.
        os::setLocalClock(&clock_);
        library::load();
        // The suite driver's clock also reads ten o'clock of kToday.
        server::useSuiteDriver(Global_Library->DBXConnection, {[] { return at(kToday, 10); }, {}});
    }

    void TearDown() override
    {
        // Exits only if the load in SetUp succeeded.
        if (library::loaded()) library::LibExit();
        os::setLocalClock(nullptr);
        qunsetenv("ARVEN_SETTINGS");
    }

    ScriptResult run(const QString& script, std::chrono::milliseconds wait = kDefaultScriptWait)
    {
        const ParsedScript parsed = parseScript(script);
        // A parse error fails the test and reports the line it was found on, though the script
        // still runs.
        EXPECT_EQ(parsed.error, QString()) << "line " << parsed.errorLine;
        ScriptResult r;
        QTextStream out(&r.out), err(&r.err);
        ScriptRunner runner(parsed.commands, QStringLiteral("test.script"), out, err, wait);
        // The parameters are CRLF-separated NAME=value lines. The server name is this test's plant
        // copy, and the user and password match the plant's login.
        const QByteArray params = (QStringLiteral("SERVER NAME=") + file_ + QStringLiteral("\r\nUSER NAME=SUPERVISOR\r\nPASSWORD=")
                                   + kLoginPassword + QStringLiteral("\r\nDEFAULT COMPANY=1\r\n")).toUtf8();
        r.status = runner.run(params, std::nullopt);
        r.wakeups = runner.wakeups();
        return r;
    }

    os::FixedClock clock_{at(kToday, 10)};
    QTemporaryDir work_;
    QString file_;

    static inline testing_backend::PlantCopies* plant_ = nullptr;
};

}  // namespace arven::host::testing
