// Scripts run against the real windows of a small plant: the operator's
// round trip through the lot list, the history and the detail window, and
// every way a script stops (with its line, command and reason).
#include "script_fixture.h"

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <cstdio>
#include <sys/resource.h>

namespace arven::host::testing {
namespace {

const QString kUnfinished = QStringLiteral("expect Ainda não terminou o abate dos animais rastreados nesta data ({today}) !\n");
const QString kSequences =
    QStringLiteral("sql SELECT ID_REGISTRO_ABATE, SEQUENCIA_ABATE FROM ARVEN_PEC.REGISTRO_ABATE WHERE ID_LOTE_ABATE IN (10, 11) ORDER BY 1\n");
const QString kOriginalOrder = QStringLiteral("ID_REGISTRO_ABATE\tSEQUENCIA_ABATE\n1\t1\n2\t2\n3\t3\n4\t4\n");
const QString kHistoryWindow = QStringLiteral("F_ManutencaoBrincoHistoricoSequencia");

// The CPU time this process has used, user and system, in milliseconds.
double cpuMilliseconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// When the named window is shown, something outside the script's windows
// takes over from inside its showing: a dialog of its own ("Intrusa"), or
// a bare event loop that nothing ends. Measures the CPU share the process
// used while it waited there.
class Blocker : public QObject {
public:
    enum Kind { Dialog, BareLoop };
    Blocker(QString window, Kind kind) : window_(std::move(window)), kind_(kind) { qApp->installEventFilter(this); }
    ~Blocker() override { qApp->removeEventFilter(this); }
    double cpuShare = -1;
    qint64 waitedMs = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (done_ || event->type() != QEvent::Show || watched->objectName() != window_) return false;
        done_ = true;
        const double cpu = cpuMilliseconds();
        QElapsedTimer wall;
        wall.start();
        if (kind_ == Dialog) {
            QDialog d;
            d.setWindowTitle(QStringLiteral("Intrusa"));
            d.exec();
        } else {
            QEventLoop loop;
            loop.exec();
        }
        waitedMs = wall.elapsed();
        cpuShare = waitedMs > 0 ? (cpuMilliseconds() - cpu) / static_cast<double>(waitedMs) : -1;
        return false;
    }

private:
    QString window_;
    Kind kind_;
    bool done_ = false;
};

TEST_F(ScriptTest, ReorganisesAndUndoesADayThroughTheWindowsAndClosesEverything)
{
    const ScriptResult r = run(kUnfinished + QStringLiteral(
        "text cxDateEditDataAbate {today-1}   # yesterday: finished\n"
        "dump cds_brincosDBTableView1\n"
        "click b_Reorganizar\n"
        "answer Deseja reorganizar toda a sequência de abate do dia: {today-1}? => No\n")
        + kSequences + QStringLiteral(
        "click b_Reorganizar\n"
        "answer Deseja reorganizar => Yes\n"
        "expect Sequência organizada com sucesso!\n")
        + kSequences + QStringLiteral(
        "click b_historicoReorganizacao\n"
        "dump grdHistorico\n"
        "close\n"
        "click B_Localiza\n"
        "click b_DesfazerReorganizacao\n"
        "answer Deseja Desfazer a reorganização de toda a sequência do abate do dia: {today-1}? => Yes\n"
        "expect Reorganização desfeita com Sucesso!\n")
        + kSequences + QStringLiteral(
        "dblclick cds_brincosDBTableView1 2\n"
        "dump DTVGta\n"
        "close\n"
        "close\n"));
    ASSERT_EQ(r.status, 0) << qPrintable(r.err);
    EXPECT_EQ(r.err, QString());

    // The lots of yesterday, then the dialogs in order with their answers.
    EXPECT_TRUE(r.out.contains(QStringLiteral("  | 1 | JOÃO BATISTA PECUÁRIA | FAZENDA 1 - Campo Grande/MS | 111\n"
                                              "  | 2 | MARIA DAS GRAÇAS CRIADORA | FAZENDA 2 - Campo Grande/MS | 110\n")))
        << qPrintable(r.out);
    const QStringList answers{QStringLiteral("(13/12/2024) !\" => OK"), QStringLiteral("dia: 12/12/2024?\" => No"),
                              QStringLiteral("dia: 12/12/2024?\" => Yes"), QStringLiteral("sucesso!\" => OK"),
                              QStringLiteral("dia: 12/12/2024?\" => Yes"), QStringLiteral("Sucesso!\" => OK")};
    qsizetype from = 0;
    for (const QString& a : answers) {
        const qsizetype at = r.out.indexOf(a, from);
        EXPECT_GE(at, 0) << "missing or out of order: " << qPrintable(a);
        if (at >= 0) from = at;
    }
    EXPECT_EQ(r.out.count(QStringLiteral("dialog: ")), answers.size());

    // No left the sequence alone; Yes put lot 11's animals first; undo
    // brought the recorded order back.
    const qsizetype first = r.out.indexOf(kOriginalOrder);
    ASSERT_GE(first, 0) << qPrintable(r.out);
    const qsizetype reorganised = r.out.indexOf(QStringLiteral("ID_REGISTRO_ABATE\tSEQUENCIA_ABATE\n1\t3\n2\t4\n3\t1\n4\t2\n"));
    EXPECT_GT(reorganised, first) << qPrintable(r.out);
    EXPECT_GT(r.out.indexOf(kOriginalOrder, reorganised), reorganised);

    // The history listed the changes; the detail window showed lot 10's animals.
    const qsizetype history = r.out.indexOf(QStringLiteral("grdHistorico: GridView"));
    ASSERT_GE(history, 0);
    EXPECT_TRUE(r.out.mid(history, r.out.indexOf(QStringLiteral("DTVGta"), history) - history).contains(QStringLiteral("BR1")));
    const QString detail = r.out.mid(r.out.indexOf(QStringLiteral("DTVGta: GridView")));
    EXPECT_TRUE(detail.contains(QStringLiteral("\n  | [ ] | 1 | ")) && detail.contains(QStringLiteral("\n  | [ ] | 2 | ")))
        << qPrintable(detail);
    EXPECT_FALSE(detail.contains(QStringLiteral("\n  | [ ] | 3 | ")));
}

TEST_F(ScriptTest, SetsACheckBoxOfTheDetailGridAndTheMarkIsKeptAtOnce)
{
    const ScriptResult r = run(kUnfinished + QStringLiteral(
        "text cxDateEditDataAbate {today-1}\n"
        "dblclick cds_brincosDBTableView1 1\n"
        "row DTVGta 2\n"
        "set DTVGta ETIQUETA 1\n"
        "dump DTVGta\n"
        "cancel DTVGta\n"
        "dump DTVGta\n"
        "close\n"
        "close\n"));
    ASSERT_EQ(r.status, 0) << qPrintable(r.err);
    const QStringList dumps = r.out.split(QStringLiteral("DTVGta: GridView"));
    ASSERT_EQ(dumps.size(), 3) << qPrintable(r.out);
    // Lot 11 holds the animals in sequence 3 and 4; only the second is ticked.
    EXPECT_TRUE(dumps[1].contains(QStringLiteral("\n  | [ ] | 3 | ")) && dumps[1].contains(QStringLiteral("\n  | [x] | 4 | ")))
        << qPrintable(dumps[1]);
    // The mark column posts its own change: cancel finds nothing to undo.
    EXPECT_TRUE(dumps[2].contains(QStringLiteral("\n  | [x] | 4 | "))) << qPrintable(dumps[2]);
}

TEST_F(ScriptTest, SetsALookupColumnByItsShownTextOrItsKey)
{
    const ScriptResult r = run(kUnfinished + QStringLiteral(
        "text cxDateEditDataAbate {today-1}\n"
        "dblclick cds_brincosDBTableView1 1\n"
        "row DTVGta 1\n"
        "set DTVGta ID_RACA ANGUS\n"
        "dump DTVGta\n"
        "set DTVGta ID_RACA 1\n"
        "dump DTVGta\n"
        "cancel DTVGta\n"
        "close\n"
        "close\n"));
    ASSERT_EQ(r.status, 0) << qPrintable(r.err);
    const QStringList dumps = r.out.split(QStringLiteral("DTVGta: GridView"));
    ASSERT_EQ(dumps.size(), 3) << qPrintable(r.out);
    EXPECT_TRUE(dumps[1].contains(QStringLiteral("| ANGUS"))) << qPrintable(dumps[1]);
    EXPECT_TRUE(dumps[2].contains(QStringLiteral("| NELORE"))) << qPrintable(dumps[2]);
    EXPECT_FALSE(dumps[2].contains(QStringLiteral("| ANGUS"))) << qPrintable(dumps[2]);
}

TEST_F(ScriptTest, WindowShortcutsReachTheActiveWindow)
{
    // Alt+Enter on the lot grid is the lot list's "detail" short-cut.
    const ScriptResult r = run(kUnfinished + QStringLiteral(
        "text cxDateEditDataAbate {today-1}\n"
        "key cds_brincosDBTableView1 Alt+Enter\n"
        "dump F_ManutencaoBrincosDetalhe\n"
        "close\n"
        "close\n"));
    ASSERT_EQ(r.status, 0) << qPrintable(r.err);
    EXPECT_TRUE(r.out.contains(QStringLiteral("F_ManutencaoBrincosDetalhe: TF_ManutencaoBrincosDetalhe"))) << qPrintable(r.out);
}

struct FailureCase {
    const char* name;
    const char* script;   // after the warning of today, which line 1 expects
    const char* message;  // what the error must say
};

// The first line of each script is the expected warning, so the faulty
// command's line is the one the message names.
const FailureCase kFailures[] = {
    {"UnclaimedDialog", "text cxDateEditDataAbate {today-1}\nclick b_Reorganizar\n",
     "test.script: line 3: click b_Reorganizar: a dialog no answer or expect claimed: MessageBox (confirmation, caption "
     "\".:: Confirmação ::.\"): \"Deseja reorganizar toda a sequência de abate do dia: 12/12/2024?\""},
    {"UnknownName", "click B_Nada\n",
     "test.script: line 2: click B_Nada: no component named \"B_Nada\" in \"Consulta de Rastreabilidade\""},
    {"UnknownNameInAModalWindow", "click b_historicoReorganizacao\ndump grdNada\n",
     "test.script: line 3: dump grdNada: no component named \"grdNada\" in \"Histórico de Reorganização da Sequência de Abate\""},
    {"RowOutOfRange", "text cxDateEditDataAbate {today-1}\nrow cds_brincosDBTableView1 3\n",
     "test.script: line 3: row cds_brincosDBTableView1 3: row 3 is out of range: cds_brincosDBTableView1 has 2 row(s)"},
    {"FailedSql", "sql SELECT NADA FROM ARVEN_PEC.LOTE_ABATE\n", "test.script: line 2: sql SELECT NADA FROM ARVEN_PEC.LOTE_ABATE: "},
    {"SqlOnCredentials", "sql SELECT USERNAME, PASSWORD_HASH FROM ARVEN.LOGIN_ACCOUNT\n",
     "line 2: sql SELECT USERNAME, PASSWORD_HASH FROM ARVEN.LOGIN_ACCOUNT: statements on credentials are refused"},
    {"WrongDialogText", "text cxDateEditDataAbate {today-1}\nclick b_Reorganizar\nexpect Sequência organizada\n",
     "test.script: line 4: expect Sequência organizada: the dialog shown does not contain \"Sequência organizada\""},
    {"ExpectOnAQuestion", "text cxDateEditDataAbate {today-1}\nclick b_Reorganizar\nexpect Deseja reorganizar\n",
     "line 4: expect Deseja reorganizar: the dialog has the buttons Yes/No, not only OK"},
    {"ButtonNotOffered", "text cxDateEditDataAbate {today-1}\nclick b_Reorganizar\nanswer Deseja => OK\n",
     "line 4: answer Deseja => OK: the dialog has no button OK (it has Yes/No)"},
    {"ClaimedDialogNeverShown", "click B_Localiza\nexpect Ainda não terminou\nexpect Sequência organizada\n",
     "test.script: line 4: expect Sequência organizada: no dialog was shown for it"},
    {"HiddenButton", "click b_Reorganizar\n", "line 2: click b_Reorganizar: b_Reorganizar is hidden"},
    {"ReadOnlyGrid", "set cds_brincosDBTableView1 SEQUENCIA 5\n",
     "line 2: set cds_brincosDBTableView1 SEQUENCIA 5: SEQUENCIA of cds_brincosDBTableView1 is not editable"},
    {"NotAButton", "click Label1\n", "line 2: click Label1: Label1 is a Label, not a button or menu item"},
    {"UnknownComboItem", "text DBLookupComboBoxEmpresa 99 - NADA\n", "line 2: text DBLookupComboBoxEmpresa 99 - NADA: DBLookupComboBoxEmpresa has no item \"99 - NADA\""},
    {"CommandAfterTheLastWindow", "close\ndump\n", "test.script: line 3: dump: no window is open"},
    {"CheckBoxValue", "text cxDateEditDataAbate {today-1}\ndblclick cds_brincosDBTableView1 1\nset DTVGta ETIQUETA sim\n",
     "line 4: set DTVGta ETIQUETA sim: ETIQUETA is checked with \"1\" and unchecked with \"0\", not \"sim\""},
};

class ScriptFailure : public ScriptTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ScriptFailure, StopsWithLineCommandAndReasonAndClosesTheWindows)
{
    const FailureCase& f = GetParam();
    const ScriptResult r = run(kUnfinished + QString::fromUtf8(f.script));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QString::fromUtf8(f.message))) << qPrintable(r.err);
    // The dialogs so far, in order, starting with the warning of today.
    EXPECT_TRUE(r.err.contains(QStringLiteral("dialogs shown:\n  1. MessageBox (warning, caption \".:: Advertência ::.\"): "
                                              "\"Ainda não terminou o abate dos animais rastreados nesta data (13/12/2024) !\" => OK\n")))
        << qPrintable(r.err);
    EXPECT_FALSE(r.out.contains(QStringLiteral("$argon2")) || r.out.contains(kLoginPassword) || r.err.contains(kRole));
    // Every window was closed on the way out: the next run starts clean.
    EXPECT_FALSE(library::loaded());
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptFailure, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<FailureCase>& i) { return std::string(i.param.name); });

// A window the script does not drive comes up on top: the script waits the
// wait limit, sleeping between looks, then stops at the line that brought
// it, closes it and ends the windows.
TEST_F(ScriptTest, AWindowItDoesNotDriveOnTopStopsTheScriptAfterTheWaitLimit)
{
    Blocker intruder(kHistoryWindow, Blocker::Dialog);
    const ScriptResult r = run(kUnfinished + QStringLiteral("click b_historicoReorganizacao\ndump grdHistorico\nclose\nclose\n"),
                               std::chrono::milliseconds(1000));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.startsWith(QStringLiteral(
        "test.script: line 2: click b_historicoReorganizacao: nothing happened for 1 s: a window the script does not "
        "drive is on top: \"Intrusa\" (QDialog)\n"))) << qPrintable(r.err);
    EXPECT_FALSE(r.out.contains(QStringLiteral("grdHistorico: GridView")));
    EXPECT_FALSE(library::loaded());
    // A look every few milliseconds, not a spin: 1 s of waiting is under a
    // hundred looks where a zero-delay loop makes hundreds of thousands.
    EXPECT_GE(intruder.waitedMs, 1000);
    EXPECT_LT(r.wakeups, 250) << r.wakeups << " wake-ups";
    std::printf("idle wait: %lld ms, %.2f%% of a core, %ld wake-ups in the run\n", static_cast<long long>(intruder.waitedMs),
                intruder.cpuShare * 100.0, r.wakeups);
    RecordProperty("idle_wait_cpu_percent", QString::number(intruder.cpuShare * 100.0, 'f', 2).toStdString());
}

// A loop that no window runs (a command waiting for a window that never
// comes): after the wait limit the script stops at that line and every
// loop ends, so the program always ends. Ending every loop leaves the
// application unable to run another, hence in a child process.
TEST_F(ScriptTest, ALoopNoWindowRunsEndsTheProgramAfterTheWaitLimit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Blocker loop(kHistoryWindow, Blocker::BareLoop);
            const ScriptResult r = run(kUnfinished + QStringLiteral("click b_historicoReorganizacao\nclose\nclose\n"),
                                       std::chrono::milliseconds(300));
            std::fputs(qPrintable(r.err), stderr);
            std::fflush(stderr);
            std::_Exit(library::loaded() ? 3 : r.status);
        },
        ::testing::ExitedWithCode(1),
        "test.script: line 2: click b_historicoReorganizacao: nothing happened for 0.3 s: the program waits in a loop "
        "above \"Consulta de Rastreabilidade\" that no window of the script runs");
}

// A window that keeps refusing to close when the script ends (an edited
// row, its question answered Cancel once the script has stopped) is given
// up after a few tries, and the run still ends.
TEST_F(ScriptTest, AWindowThatRefusesToCloseIsGivenUpAndTheRunEnds)
{
    const ScriptResult r = run(kUnfinished + QStringLiteral(
        "text cxDateEditDataAbate {today-1}\n"
        "dblclick cds_brincosDBTableView1 1\n"
        "set DTVGta ID_RACA ANGUS\n"));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("test.script: after the last line: a dialog no answer or expect claimed: "
                                                "MessageBox (confirmation"))) << qPrintable(r.err);
    const qsizetype asked = r.out.count(QStringLiteral("Dados não salvos!"));
    EXPECT_GE(asked, 2) << qPrintable(r.out);
    EXPECT_LE(asked, 3) << qPrintable(r.out);
    EXPECT_FALSE(library::loaded());
}

// Each shared search dialog is one instance: opened inside itself the
// script stops at that line with the reason; the other dialog opens inside
// it as for any caller, and both return their rows.
struct NestingCase {
    const char* name;
    const char* script;   // after the warning of today
    int status;
    const char* expected; // in the errors (status 1) or the output (status 0)
};

const NestingCase kNestings[] = {
    {"GlobalInsideGlobal",
     "open global SELECT ID_RACA, DESCRICAO FROM ARVEN_PEC.RACA\nopen global SELECT ID_RACA FROM ARVEN_PEC.RACA\n"
     "click B_Cancela\nclick B_Cancela\nclose\n",
     1,
     "test.script: line 3: open global SELECT ID_RACA FROM ARVEN_PEC.RACA: the global search dialog is already open; one "
     "instance serves one caller at a time"},
    {"MultiInsideMulti",
     "open multi SELECT ID_RACA, DESCRICAO FROM ARVEN_PEC.RACA\nopen multi SELECT ID_RACA FROM ARVEN_PEC.RACA\n"
     "click B_Cancela\nclick B_Cancela\nclose\n",
     1,
     "test.script: line 3: open multi SELECT ID_RACA FROM ARVEN_PEC.RACA: the multi-select search dialog is already "
     "open"},
    {"MultiInsideGlobal",
     "open global SELECT ID_RACA, DESCRICAO FROM ARVEN_PEC.RACA\nopen multi SELECT ID_RACA, DESCRICAO FROM ARVEN_PEC.RACA\n"
     "row cxGrid1DBTableView1 2\nclick B_OK\nrow DBGrid1 1\nclick B_OK\nclose\n",
     0, "returned: 2\nreturned: 1\n"},
    {"GlobalInsideMulti",
     "open multi SELECT ID_RACA, DESCRICAO FROM ARVEN_PEC.RACA\nopen global SELECT ID_RACA, DESCRICAO FROM ARVEN_PEC.RACA\n"
     "row DBGrid1 2\nclick B_OK\nrow cxGrid1DBTableView1 1\nclick B_OK\nclose\n",
     0, "returned: 2\nreturned: 1\n"},
};

class SharedDialogNesting : public ScriptTest, public ::testing::WithParamInterface<NestingCase> {};

TEST_P(SharedDialogNesting, EndsWithItsResultOrTheLineThatCannotGoOn)
{
    const NestingCase& n = GetParam();
    const ScriptResult r = run(kUnfinished + QString::fromUtf8(n.script));
    EXPECT_EQ(r.status, n.status) << qPrintable(r.err);
    const QString& where = n.status == 0 ? r.out : r.err;
    EXPECT_TRUE(where.contains(QString::fromUtf8(n.expected))) << qPrintable(where);
    EXPECT_FALSE(library::loaded());
}

INSTANTIATE_TEST_SUITE_P(Cases, SharedDialogNesting, ::testing::ValuesIn(kNestings),
                         [](const ::testing::TestParamInfo<NestingCase>& i) { return std::string(i.param.name); });

TEST_F(ScriptTest, ADialogBeforeAnyCommandIsReportedWhileOpeningTheWindow)
{
    const ScriptResult r = run(QStringLiteral("dump\nclose\n"));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("test.script: opening the window: a dialog no answer or expect claimed: "
                                                 "MessageBox (warning"))) << qPrintable(r.err);
}

TEST_F(ScriptTest, ARefusedLoginStopsBeforeAnyWindow)
{
    file_ = work_.filePath(QStringLiteral("missing.db"));
    const ScriptResult r = run(kUnfinished);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("test.script: opening the window: "))) << qPrintable(r.err);
    EXPECT_FALSE(r.err.contains(kLoginPassword));
}

// The library's shared search dialogs, opened as another module would; the
// following lines act on them and the value they return is printed.
TEST_F(ScriptTest, OpensTheSharedSearchDialogsAndPrintsWhatTheyReturn)
{
    const QString breeds = QStringLiteral("SELECT ID_RACA \"Raça\", DESCRICAO \"Descrição\" FROM ARVEN_PEC.RACA");
    const ScriptResult r = run(kUnfinished + QStringLiteral("open global ") + breeds + QStringLiteral("\n"
        "dump DBGrid1\n"
        "row DBGrid1 2\n"
        "click B_OK\n"
        "open global ") + breeds + QStringLiteral("\n"
        "click B_Cancela\n"
        "open multi SELECT ID_RACA, DESCRICAO FROM ARVEN_PEC.RACA\n"
        "row cxGrid1DBTableView1 2\n"
        "click B_OK\n"
        "close\n"));
    ASSERT_EQ(r.status, 0) << qPrintable(r.err) << qPrintable(r.out);
    EXPECT_TRUE(r.out.contains(QStringLiteral("  | 2 | ANGUS"))) << qPrintable(r.out);
    const QStringList returned = r.out.split(QLatin1Char('\n')).filter(QStringLiteral("returned: "));
    EXPECT_EQ(returned, (QStringList{"returned: 2", "returned: (null)", "returned: 2"}));

    const ParsedScript wrong = parseScript(QStringLiteral("open lookup SELECT 1 FROM DUAL\n"));
    EXPECT_EQ(wrong.error, QStringLiteral("open takes global or multi, not \"lookup\""));
}

}  // namespace
}  // namespace arven::host::testing
