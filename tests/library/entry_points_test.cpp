/*
 * Tests of the library's entry points against the fixture's plant: DBSyncXE connecting from a
 * connection text and taking its DEFAULT COMPANY line, SetEmpresa changing the company, refused
 * logins and their messages, the role password masked in the trace, and the lot list window, which
 * opens modally only when the local clock is within three hours of the server's and modelessly
 * whatever the clocks. Each test connects with DBSyncXE before using the session, and the
 * fixture's TearDown calls LibExit, so a test that unloads the library must load it again.
 */
#include "library_fixture.h"

#include "eartag/lot_list_window.h"
#include "platform/data/errors.h"
#include "platform/server/suite_extensions.h"
#include "platform/ui/testing.h"
#include "session/database_routines.h"

#include <QDir>
#include <QPointer>

using namespace arven;
using arven::testing::LibraryFixture;
using arven::testing::kRolePassword;

namespace {

// Gives a reporter that records a non-fatal gtest failure with the message; handed to the scripted
// dialogs and modal hooks, it turns any dialog or window that nobody expected into a test failure.
auto gtestFailure()
{
    return [](const QString& m) { ADD_FAILURE() << m.toStdString(); };
}

}  // namespace

class EntryPoints : public LibraryFixture {};

TEST_F(EntryPoints, DefaultCompanyBecomesTheSessionsCompany)
{
    struct Case {
        const char* line;
        int company;
    };
    // The key matches whatever its case and with a bare \n ending; an absent line, an empty value
    // or a non-numeric one all leave company 0.
    for (const Case& c : {Case{"DEFAULT COMPANY=12\r\n", 12}, Case{"default company=12\n", 12},
                          Case{"", 0}, Case{"DEFAULT COMPANY=\r\n", 0}, Case{"DEFAULT COMPANY=abc\r\n", 0}}) {
        library::DBSyncXE(connectionText(QString::fromLatin1(c.line)));
        EXPECT_EQ(EmpresaAtual(), c.company) << c.line;
        // Closed after each case, so the next DBSyncXE starts from no connection.
        Global_Library->DBXConnection.close();
    }
}

// The same plant on a PostgreSQL server: a postgresql:// SERVER NAME is all
// the host changes; the login, the role, the company and its server-side
// Get_Empresa work as on the file.
class EntryPointsOnPostgres : public LibraryFixture {
protected:
    testing_backend::Backend engine() const override { return testing_backend::Backend::Postgres; }
};

TEST_F(EntryPointsOnPostgres, APostgresqlServerNameConnectsToTheServer)
{
    library::DBSyncXE(connectionText());
    ASSERT_TRUE(connection().connected());
    // 12 comes from connectionText's default DEFAULT COMPANY line, and Get_Empresa runs on the
    // server here.
    EXPECT_EQ(EmpresaAtual(), 12);
    library::SetEmpresa(7);
    EXPECT_EQ(EmpresaAtual(), 7);
    try {
        // A second DBSyncXE on the open session, this time with the wrong password, must still be
        // refused with the server's logon-denied text.
        library::DBSyncXE(connectionText(QStringLiteral("DEFAULT COMPANY=12\r\n"), QStringLiteral("wrong")));
        FAIL() << "a wrong password connected";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message(), QString::fromLatin1(server::kLogonDenied));
    }
}

TEST_F(EntryPoints, SetEmpresaChangesTheSessionsCompany)
{
    library::DBSyncXE(connectionText());
    library::SetEmpresa(7);
    EXPECT_EQ(EmpresaAtual(), 7);
}

TEST_F(EntryPoints, RefusedLoginsRaiseTheServersErrorAndKeepSecretsOut)
{
    try {
        library::DBSyncXE(connectionText(QStringLiteral("DEFAULT COMPANY=12\r\n"), QStringLiteral("wrong")));
        FAIL() << "a wrong password connected";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message(), QString::fromLatin1(server::kLogonDenied));
    }
    // A refused login leaves no open connection behind.
    EXPECT_FALSE(connection().connected());

    // A wrong role password in the settings: the role is refused after connecting.
    os::writeSetting(QString::fromLatin1(os::kRolePasswordSetting), QStringLiteral("NOTTHEROLEPASSWORD"),
                         settingsPath);
    // The login succeeds and the role is refused afterwards; the error must carry neither the
    // wrong role password from the settings nor the right one.
    try {
        library::DBSyncXE(connectionText());
        FAIL() << "a wrong role password was accepted";
    } catch (const EDatabaseError& e) {
        EXPECT_FALSE(e.message().contains(QStringLiteral("NOTTHEROLEPASSWORD")));
        EXPECT_FALSE(e.message().contains(kRolePassword));
    }
    EXPECT_FALSE(connection().connected());
}

TEST_F(EntryPoints, AMistypedServerNameIsNotFoundAndLeavesNoFile)
{
    const QString typo = dir.filePath(QStringLiteral("plnat.db"));
    // Same folder, misspelt file name: only the server name in the text changes.
    const QByteArray text = connectionText().replace(dbPath.toLatin1(), typo.toLatin1());
    try {
        library::DBSyncXE(text);
        FAIL() << "a missing database connected";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("ORA-12154"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("not found"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(typo)) << e.message().toStdString();
    }
    EXPECT_FALSE(connection().connected());
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot);
    // Opening a missing database must not create a file with that name.
    EXPECT_EQ(left.filter(QStringLiteral("plnat")), QStringList());
}

TEST_F(EntryPoints, TheRolePasswordNeverReachesTheTrace)
{
    data::TraceRecorder trace(connection());
    library::DBSyncXE(connectionText());
    ASSERT_GT(trace.count(), 0);
    // Exactly one SET ROLE statement, with the password masked; the loop checks that both the
    // original and the translated SQL of every entry lack it.
    EXPECT_EQ(trace.countContaining(QStringLiteral("SET ROLE ARVEN_USER IDENTIFIED BY ***")), 1);
    for (const auto& e : trace.entries()) {
        EXPECT_FALSE(e.original.contains(kRolePassword));
        EXPECT_FALSE(e.translated.contains(kRolePassword));
    }
}

TEST_F(EntryPoints, ClockCheckAllowsExactlyThreeHours)
{
    library::DBSyncXE(connectionText());
    struct Case {
        qint64 localOffsetSeconds;
        bool opens;
    };
    // The limit is inclusive: three hours either way opens, one second more refuses.
    const Case cases[] = {{0, true}, {3 * 3600, true}, {-3 * 3600, true}, {3 * 3600 + 1, false},
                          {-(3 * 3600 + 1), false}};
    for (const Case& c : cases) {
        // Only the local clock moves; the server's time stays the fixture's serverNow.
        localClock.set(serverNow.addSecs(c.localOffsetSeconds));
        ui::testing::ScriptedDialogs dialogs(gtestFailure());
        ui::testing::ModalHooks hooks(gtestFailure());
        bool shown = false;
        // Cancelling from the hook ends the modal run, so the call returns.
        hooks.on<TF_ManutencaoBrincos>([&](TF_ManutencaoBrincos& w) {
            shown = true;
            EXPECT_EQ(F_ManutencaoBrincos, &w);
            w.setModalResult(ui::mrCancel);
        });
        // Only a refusal expects this warning; when the window opens no dialog is scripted, so any
        // dialog fails the case.
        if (!c.opens)
            dialogs.expect(QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
        library::Ex_F_ManutencaoBrincos(true);
        EXPECT_EQ(shown, c.opens) << c.localOffsetSeconds;
        EXPECT_EQ(F_ManutencaoBrincos, nullptr) << "the reference is cleared after a modal run";
    }
}

TEST_F(EntryPoints, ModelessWindowOpensWhateverTheClocksAndLivesUntilLibExit)
{
    library::DBSyncXE(connectionText());
    // Five days off, far past the three-hour limit, yet the modeless run shows no warning.
    localClock.set(serverNow.addDays(5));
    ui::testing::ScriptedDialogs dialogs(gtestFailure());
    library::Ex_F_ManutencaoBrincos(false);
    ASSERT_NE(F_ManutencaoBrincos, nullptr);
    QPointer<TF_ManutencaoBrincos> w = F_ManutencaoBrincos;
    EXPECT_TRUE(w->isVisible());
    w->Close();
    EXPECT_FALSE(w.isNull()) << "closing only hides a modeless lot list";
    // LibExit destroys the hidden window and clears Global_Library; load runs again so the
    // fixture's TearDown has a library to exit.
    library::LibExit();
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(Global_Library, nullptr);
    library::load();  // TearDown unloads again
}
