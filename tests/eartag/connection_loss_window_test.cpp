// The server goes away under the lot detail window: the backend of the
// window's session killed, or the whole PostgreSQL server restarted,
// between two posts (the session idle) and during one (a server trigger
// that kills its own backend in the middle of the post's writes, a restart
// from the statement trace after the post's first statement). Every time:
// the operator is told once, a post cut short raises the lost-connection
// error and leaves the row in editing with the operator's values, and the
// post after the reconnection stores the change once, its anomaly once.
//
// Only on PostgreSQL. The killing is confined to the test's own database
// (a copy only this window uses); a restart happens on a private cluster,
// never on the one the other tests share.
#include "lot_detail_posting_fixture.h"
#include "platform/data/connection_messages.h"
#include "session/session_setup.h"
#include "tests/support/pg_cluster.h"

#include <QDir>
#include <QProcess>
#include <QUrl>

namespace arven::eartag_testing {
namespace {

enum class Fault { KillBetween, KillDuring, KillInTheRowUpdate, RestartBetween, RestartDuring };

QString faultName(Fault f)
{
    switch (f) {
    case Fault::KillBetween: return QStringLiteral("KillBetweenPosts");
    case Fault::KillInTheRowUpdate: return QStringLiteral("KillInTheRowUpdateAfterTheRulesWrote");
    case Fault::KillDuring: return QStringLiteral("KillDuringThePost");
    case Fault::RestartBetween: return QStringLiteral("RestartBetweenPosts");
    case Fault::RestartDuring: return QStringLiteral("RestartDuringThePost");
    }
    return {};
}

bool isRestart(Fault f) { return f == Fault::RestartBetween || f == Fault::RestartDuring; }

// Runs a shell command; false (and its output in the failure) when it fails.
::testing::AssertionResult shell(const QString& command)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"), {QStringLiteral("-c"), command});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return ::testing::AssertionFailure() << command.toStdString() << ": " << p.readAll().toStdString();
    return ::testing::AssertionSuccess();
}

// A PostgreSQL cluster of the restart tests' own (scripts/postgres.sh),
// holding the posting plant as a template.
class PrivateCluster {
public:
    PrivateCluster()
    {
        QProcess p;
        p.start(QStringLiteral("bash"), {script(), QStringLiteral("start"), dir_.path(), QStringLiteral("--fast")});
        p.waitForFinished(120000);
        if (p.exitCode() != 0)
            throw std::runtime_error("cannot start a private cluster: " + p.readAllStandardError().toStdString());
        address_ = testing_pg::socketAddressOfCluster(dir_.path());
    }
    ~PrivateCluster() { shell(QStringLiteral("bash '%1' stop '%2'").arg(script(), dir_.path())); }

    QString addressOf(const QString& database) const { return testing_pg::withDatabase(address_, database); }
    // Stops and starts the server as an operator would (pg_ctl restart):
    // every session ends, and the server is back on the same address.
    ::testing::AssertionResult restart() const
    {
        return shell(QStringLiteral("bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1); "
                                    "as_owner() { if [ \"$(id -u)\" -eq 0 ]; then runuser -u postgres -- \"$@\"; else \"$@\"; fi; }; "
                                    "as_owner \"$bin/pg_ctl\" -D '%1/data' -m fast -w restart >/dev/null")
                         .arg(dir_.path()));
    }

private:
    static QString script() { return QStringLiteral(ARVEN_TEST_DATA_DIR "/../../scripts/postgres.sh"); }
    QTemporaryDir dir_;
    QString address_;
};

class ConnectionLossWindowTest : public LotDetailPostingTest, public ::testing::WithParamInterface<Fault> {
protected:
    static void SetUpTestSuite() { LotDetailPostingTest::SetUpTestSuite(); }
    static void TearDownTestSuite()
    {
        delete cluster_;
        cluster_ = nullptr;
        LotDetailPostingTest::TearDownTestSuite();
    }

    void SetUp() override
    {
        LotDetailPostingTest::SetUp();
        if (IsSkipped()) return;
        if (testing_backend::engineUnderTest() != testing_backend::Backend::Postgres)
            GTEST_SKIP() << "a server connection is lost only on PostgreSQL";
        if (!isRestart(GetParam())) return;
        // The restart tests' plant lives on the private cluster.
        if (!cluster_) {
            cluster_ = new PrivateCluster;
            testing_pg::execOn(cluster_->addressOf(QStringLiteral("postgres")), QStringLiteral("CREATE DATABASE plant"));
            testing_backend::makePlant(cluster_->addressOf(QStringLiteral("plant")),
                                       {QStringLiteral("connection loss"), kRolePassword,
                                        {{QStringLiteral("SUPERVISOR"), QStringLiteral("sup-pass-1"), {1, 2}}},
                                        fillPostingPlant});
        }
        const QString admin = cluster_->addressOf(QStringLiteral("postgres"));
        testing_pg::execOn(admin, QStringLiteral("DROP DATABASE IF EXISTS \"case\" WITH (FORCE)"));
        testing_pg::execOn(admin, QStringLiteral("CREATE DATABASE \"case\" TEMPLATE plant"));
        file_ = cluster_->addressOf(QStringLiteral("case"));
    }

    // Ends the window's session from another one: every backend on the
    // test's own database but the killer's.
    void killSession()
    {
        const QString db = QUrl(file_).path().mid(1);
        testing_pg::execOn(file_, QStringLiteral("SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity "
                                                 "WHERE datname = '%1' AND pid <> pg_backend_pid()")
                                      .arg(db));
    }

    void killWithinTheNextAnomalyInsert()
    {
        killWithinTheNext(QStringLiteral("INSERT ON \"ARVEN_PEC\".\"HISTORICO_ANOMALIA\""));
    }
    // The first statement of `event` ("UPDATE OF ... ON ...") kills its own
    // session (once: a sequence is not rolled back with it). The function
    // runs as the cluster's superuser, whose backend the suite's role may
    // not signal.
    void killWithinTheNext(const QString& event)
    {
        testing_pg::execOn(file_, QStringLiteral(
            "CREATE SEQUENCE public.kill_once;"
            "CREATE FUNCTION public.kill_own_backend() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER AS $$"
            "BEGIN IF nextval('public.kill_once') = 1 THEN PERFORM pg_terminate_backend(pg_backend_pid()); "
            "PERFORM pg_sleep(5); END IF; RETURN NEW; END $$;"
            "CREATE TRIGGER kill_own_backend BEFORE %1 "
            "FOR EACH ROW EXECUTE FUNCTION public.kill_own_backend();").arg(event));
    }

    static inline PrivateCluster* cluster_ = nullptr;
};

TEST_P(ConnectionLossWindowTest, TheEditSurvivesAndThePostAfterReconnectingStoresItOnce)
{
    const Fault fault = GetParam();
    TF_ManutencaoBrincosDetalhe& w = openOn(41);
    data::ClientDataSet& cds = *w.cds_Brincos;
    // The operator's change: band A condemned, which records one anomaly.
    edit({{"ID_TIPIFICACAO", 3}, {"CRACHA", QStringLiteral("Z41")}});

    bool restarted = false;
    data::TraceHook previous;
    switch (fault) {
    case Fault::KillBetween: killSession(); break;
    case Fault::RestartBetween: ASSERT_TRUE(cluster_->restart()); break;
    case Fault::KillDuring: killWithinTheNextAnomalyInsert(); break;
    // The row itself is written after the rules' anomalies, by the post's
    // after-event: the rules' writes must go with it.
    case Fault::KillInTheRowUpdate:
        killWithinTheNext(QStringLiteral("UPDATE OF \"CRACHA\" ON \"ARVEN_PEC\".\"REGISTRO_ABATE\""));
        break;
    case Fault::RestartDuring:
        previous = Global_Library->DBXConnection.setTraceHook([&](const data::TraceEntry&) {
            if (restarted) return;
            restarted = true;
            EXPECT_TRUE(cluster_->restart());
        });
        break;
    }

    dialogs.clear();
    dialogs.expect(data::connectionLostNotice());
    QString error;
    try {
        EXPECT_TRUE(post());
    } catch (const EDatabaseError& e) {
        error = e.message();
    }
    if (fault == Fault::RestartDuring) {
        Global_Library->DBXConnection.setTraceHook(previous);
        EXPECT_TRUE(restarted);
    }
    // Cut short during the post: not done, and said so; the row still in
    // editing with the operator's values. (Between posts the post may find
    // the session gone before it wrote anything, and start on a new one.)
    const bool during = fault == Fault::KillDuring || fault == Fault::KillInTheRowUpdate || fault == Fault::RestartDuring;
    if (during) {
        EXPECT_FALSE(error.isEmpty());
    }
    if (!error.isEmpty()) {
        EXPECT_TRUE(error.startsWith(QLatin1String("ORA-03113"))) << error.toStdString();
        EXPECT_EQ(cds.state(), data::DataSetState::Edit);
        EXPECT_EQ(cds.fieldByName(QStringLiteral("ID_TIPIFICACAO")).asInteger(), 3);
        EXPECT_EQ(cds.fieldByName(QStringLiteral("CRACHA")).asString(), QStringLiteral("Z41"));
        // Pressed again: the session is made again and the post goes through.
        ASSERT_TRUE(post());
    }
    EXPECT_EQ(dialogs.pending(), 0);
    EXPECT_EQ(dialogs.texts(), QStringList{data::connectionLostNotice()});  // told once
    EXPECT_EQ(cds.state(), data::DataSetState::Browse);
    EXPECT_EQ(cds.changeCount(), 0);

    // Stored once: the row, its one anomaly, the weighing moved; read on a
    // session of its own.
    auto check = server::openSuiteConnection({file_, QStringLiteral("SUPERVISOR"), QStringLiteral("sup-pass-1"), QStringLiteral("1")},
                                             [](data::Connection& c) { setUpSession(c, kRolePassword); });
    EXPECT_EQ(rows(QStringLiteral("SELECT ID_TIPIFICACAO, CRACHA FROM ARVEN_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = 41"), check.get()),
              QStringList{QStringLiteral("3|Z41")});
    EXPECT_EQ(rows(QStringLiteral("SELECT MOTIVO_DESCLASSIFICACAO, BANDA, PONTO_CONTROLE, RESULTADO_CLASSIFICACAO "
                                  "FROM ARVEN_PEC.HISTORICO_ANOMALIA WHERE ID_REGISTRO_ABATE = 41 "
                                  "ORDER BY MOTIVO_DESCLASSIFICACAO, BANDA"),
                   check.get()),
              (QStringList{QStringLiteral("DIF01|A|DIF|NE"), QStringLiteral("HEM|AB|CUR|EX")}));
    EXPECT_EQ(rows(QStringLiteral("SELECT ID_TIPIFICACAO_GADO, ID_TIPIFICACAO_GADO_B FROM ARVEN_PEC.CARCACA_PESAGEM"), check.get()),
              QStringList{QStringLiteral("3|2")});

    // The window goes on working on the new session.
    moveTo(43);
    edit({{"SEXO", QStringLiteral("F")}});
    ASSERT_TRUE(post());
    EXPECT_EQ(rows(QStringLiteral("SELECT SEXO FROM ARVEN_PEC.REGISTRO_ABATE WHERE ID_REGISTRO_ABATE = 43"), check.get()),
              QStringList{QStringLiteral("F")});
    EXPECT_EQ(dialogs.records().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Faults, ConnectionLossWindowTest,
                         ::testing::Values(Fault::KillBetween, Fault::KillDuring, Fault::KillInTheRowUpdate, Fault::RestartBetween,
                                           Fault::RestartDuring),
                         [](const ::testing::TestParamInfo<Fault>& i) { return faultName(i.param).toStdString(); });

}  // namespace
}  // namespace arven::eartag_testing
