// The connection module after its server session was killed: the operator
// is told once through the dialog service, the statement that met the loss
// fails, and the next runs on a new session set up as the first was: the
// login's company as SetEmpresa last chose it, the language settings, its
// own copy of the temporary tables.
#include "library_fixture.h"

#include "platform/data/connection_messages.h"
#include "platform/data/errors.h"
#include "platform/data/query.h"
#include "platform/ui/testing.h"
#include "session/database_routines.h"
#include "tests/support/pg_cluster.h"
#include "tests/ui/ui_test_support.h"

#include <QUrl>

using namespace arven;

namespace {

class ConnectionModuleOnPostgres : public arven::testing::LibraryFixture {
protected:
    testing_backend::Backend engine() const override { return testing_backend::Backend::Postgres; }

    // Ends every session on the test's own database copy: the module's.
    void killSessions()
    {
        testing_pg::execOn(dbPath, QStringLiteral("SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity "
                                                  "WHERE datname = '%1' AND pid <> pg_backend_pid()")
                                       .arg(QUrl(dbPath).path().mid(1)));
    }
    // What the session's set-up decides, as one line.
    QString sessionState()
    {
        data::Connection& c = connection();
        c.execSQL(QStringLiteral("INSERT INTO ARVEN.CLAUSULA_IN (CHAVE) VALUES (5)"));
        data::Query q(&c);
        q.setSQL(QStringLiteral("SELECT ARVEN.PKG_ARVEN.Get_Empresa, TO_CHAR(SYSDATE), "
                                "(SELECT COUNT(*) FROM ARVEN.CLAUSULA_IN) FROM DUAL"));
        q.open();
        const QString state = QStringList{q.field(0).asString(), q.field(1).asString(), q.field(2).asString()}.join(QLatin1Char('|'));
        q.close();
        c.execSQL(QStringLiteral("DELETE FROM ARVEN.CLAUSULA_IN"));
        return state;
    }
};

TEST_F(ConnectionModuleOnPostgres, ALostSessionIsToldOnceAndMadeAgainAsItWas)
{
    library::DBSyncXE(connectionText());
    library::SetEmpresa(7);
    const QString before = sessionState();
    EXPECT_TRUE(before.startsWith(QLatin1String("7|"))) << before.toStdString();

    ui::testing::ScriptedDialogs dialogs(ui::testing::gtestReporter());
    dialogs.expect(data::connectionLostNotice(), ui::mrOk, ui::DialogType::Warning);
    killSessions();
    try {
        EmpresaAtual();
        ADD_FAILURE() << "a statement on the killed session succeeded";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.message().startsWith(QLatin1String("ORA-03113"))) << e.message().toStdString();
    }
    EXPECT_EQ(sessionState(), before);
    EXPECT_EQ(EmpresaAtual(), 7);
    EXPECT_EQ(dialogs.records().size(), 1u);
}

}  // namespace
