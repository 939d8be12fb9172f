// arven-admin on a plant of either engine: logins added, listed, given a new
// password or other companies and dropped, each change seen by a login
// attempt; what it refuses; the passwords it reads and the ones it never
// takes. And arven-demo-db's passwords: random per build, or chosen.
#include "platform/data/errors.h"
#include "platform/server/login_admin.h"
#include "platform/server/suite_session.h"
#include "tests/support/backend.h"
#include "tests/support/plant_copies.h"
#include "tests/support/test_logins.h"
#include "tools/arven-admin/admin_tool.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <deque>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace arven;
using arven::testing_backend::Backend;

namespace {

// Passwords handed over in order, as typed; none left is the end of input.
class GivenPasswords : public tools::PasswordSource {
public:
    explicit GivenPasswords(std::deque<QString> answers = {}) : answers_(std::move(answers)) {}
    // Each prompt is recorded before the answers are checked, so a test can compare the prompts
    // even when the answers ran out; an empty queue throws "No password given", which the refusal
    // cases expect in the error text. The bool argument is ignored.
    QString read(const QString& prompt, bool) override
    {
        prompts << prompt;
        if (answers_.empty()) throw Exception(QStringLiteral("No password given"));
        QString p = answers_.front();
        answers_.pop_front();
        return p;
    }
    QStringList prompts;

private:
    std::deque<QString> answers_;
};

struct AdminRun {
    // Stays -1 when the process did not exit normally (runProgram).
    int status = -1;
    QString out;
    QString err;
};

// Runs the tool inside this process, its output and error streams writing into the returned run's
// strings, with `passwords` answering its prompts in order.
AdminRun admin(const QStringList& args, std::deque<QString> passwords = {})
{
    GivenPasswords given(std::move(passwords));
    AdminRun r;
    QTextStream out(&r.out), err(&r.err);
    r.status = tools::runAdmin(args, given, out, err);
    return r;
}

// The plant: three companies, the tests' logins, and an operator (employee
// row) for SUPERVISOR and OPERADOR only.
testing_backend::PlantRecipe adminPlant()
{
    testing_backend::PlantRecipe r;
    r.name = QStringLiteral("arven-admin");
    r.rolePassword = QStringLiteral("ROLE7TESTPASSWORD0000000000AB");
    // readOnly sets all three restrictions; noDelete alone sets only NO_DELETE, as OPERADOR's row
    // in the listing shows.
    auto login = [](const char* name, std::vector<int> companies, bool readOnly, bool noDelete) {
        server::LoginAccount a;
        a.username = QString::fromLatin1(name);
        a.password = testing_backend::testPassword(a.username);
        a.companies = std::move(companies);
        a.noInsert = a.noUpdate = readOnly;
        a.noDelete = readOnly || noDelete;
        return a;
    };
    // SUPERVISOR on companies 1 to 3, OPERADOR on 1 and 2 without delete, CONSULTA read-only on 1;
    // ESTAGIARIO of test_logins.h is not in this plant.
    r.logins = {login("SUPERVISOR", {1, 2, 3}, false, false), login("OPERADOR", {1, 2}, false, true),
                login("CONSULTA", {1}, true, false)};
    r.fill = [](data::Connection& c) {
        for (int company : {1, 2, 3})
            c.execSQL(QStringLiteral("INSERT INTO ARVEN_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (%1, 'EMPRESA %1')").arg(company));
        c.execSQL(QStringLiteral("INSERT INTO ARVEN_RH.FUNCIONARIO (ID_FUNCIONARIO, NOME, USERNAME, CODIGO_EMPRESA) VALUES (1, 'ANA', 'SUPERVISOR', 1)"));
        // The employee row names 'operador' in lower case, yet the listing shows OPERADOR with an
        // employee, so the tool matches usernames without regard to case.
        c.execSQL(QStringLiteral("INSERT INTO ARVEN_RH.FUNCIONARIO (ID_FUNCIONARIO, NOME, USERNAME, CODIGO_EMPRESA) VALUES (2, 'JOAO', 'operador', 1)"));
    };
    return r;
}

class ArvenAdmin : public ::testing::TestWithParam<Backend> {
protected:
    // Deleting each plant drops its last server copy and its temporary folder; the PostgreSQL
    // template stays on the cluster, to be found again by a later run of this build.
    static void TearDownTestSuite()
    {
        delete sqlite_;
        delete postgres_;
        sqlite_ = postgres_ = nullptr;
    }
    void SetUp() override
    {
        // An engine that cannot run here skips every test of that parameter, with the reason in
        // the output.
        if (!testing_backend::PlantCopies::available(GetParam()))
            GTEST_SKIP() << testing_backend::PlantCopies::skipReason().toStdString();
        // A reference to the static pointer, so the plant made here is kept for the suite's later
        // tests on the same engine; each test still gets its own copy, and copy() drops the one
        // before.
        testing_backend::PlantCopies*& plants = GetParam() == Backend::Postgres ? postgres_ : sqlite_;
        if (!plants) plants = new testing_backend::PlantCopies(adminPlant(), GetParam());
        database = plants->copy(dir.path());
        // A server's logins are roles of the whole cluster: a name of this
        // process alone, so that parallel runs do not meet.
        newLogin = QStringLiteral("GERENTE_%1").arg(getpid());
    }

    // Whether `name` logs in with `password`; a refusal is the server's ORA-01017.
    bool logsIn(const QString& name, const QString& password)
    {
        // Only the ORA-01017 refusal counts as a wrong password: any other database error fails
        // the expectation, and other exceptions propagate out of the test.
        try {
            // As a station: a server's login connects as its own role.
            server::openSuiteConnection({server::addressWithoutCredentials(database), name, password, {}})->close();
            return true;
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String("ORA-01017"))) << e.message().toStdString();
            return false;
        }
    }

    QStringList listed()
    {
        // The first line is the column header, so it takes part in every comparison with listed().
        const AdminRun r = admin({database, QStringLiteral("login"), QStringLiteral("list")});
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        return r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QString row(const QString& name)
    {
        // Matches the first tab-separated field exactly, so the name must be given as listed, in
        // upper case; an absent login gives an empty string, which the drop checks compare with.
        for (const QString& line : listed())
            if (line.section(QLatin1Char('\t'), 0, 0) == name) return line;
        return {};
    }

    QTemporaryDir dir;
    QString database;
    QString newLogin;
    static testing_backend::PlantCopies* sqlite_;
    static testing_backend::PlantCopies* postgres_;
};

// Null until the first SetUp on each engine makes its plant.
testing_backend::PlantCopies* ArvenAdmin::sqlite_ = nullptr;
testing_backend::PlantCopies* ArvenAdmin::postgres_ = nullptr;

TEST_P(ArvenAdmin, ListsEveryLoginWithoutItsHash)
{
    EXPECT_EQ(listed(), (QStringList{QStringLiteral("LOGIN\tCOMPANIES\tRESTRICTIONS\tREAD_ONLY\tEMPLOYEE"),
                                     QStringLiteral("CONSULTA\t1\tNO_INSERT,NO_UPDATE,NO_DELETE\tyes\tno"),
                                     QStringLiteral("OPERADOR\t1,2\tNO_DELETE\tno\tyes"),
                                     QStringLiteral("SUPERVISOR\t1,2,3\t-\tno\tyes")}));
}

// A login's whole life: added, it logs in with its password; a new password
// replaces the old one; other companies; dropped, it cannot log in again.
TEST_P(ArvenAdmin, AddPasswordCompaniesDropRoundTrip)
{
    // The second password holds a space and a non-ASCII letter, so the round trip covers both on
    // either engine.
    const QString first = QStringLiteral("primeira-senha"), second = QStringLiteral("segunda senha ç");
    // The name is given in lower case and listed in upper case; companies given as "2,1" are
    // listed as "1,2", and the restrictions as NO_UPDATE,NO_DELETE though the flags came the other
    // way round.
    AdminRun r = admin({database, QStringLiteral("login"), QStringLiteral("add"), newLogin.toLower(), QStringLiteral("--company"),
                        QStringLiteral("2,1"), QStringLiteral("--no-delete"), QStringLiteral("--no-update")},
                       {first});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(row(newLogin), newLogin + QStringLiteral("\t1,2\tNO_UPDATE,NO_DELETE\tno\tno"));
    EXPECT_TRUE(logsIn(newLogin, first));
    // A wrong password must fail with ORA-01017 (logsIn), not with some other error.
    EXPECT_FALSE(logsIn(newLogin, second));

    r = admin({database, QStringLiteral("login"), QStringLiteral("password"), newLogin}, {second});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_FALSE(logsIn(newLogin, first));
    EXPECT_TRUE(logsIn(newLogin, second));

    // companies replaces the whole set: only 3 remains, and the restrictions stay as they were
    // added.
    r = admin({database, QStringLiteral("login"), QStringLiteral("companies"), newLogin, QStringLiteral("3")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(row(newLogin), newLogin + QStringLiteral("\t3\tNO_UPDATE,NO_DELETE\tno\tno"));

    r = admin({database, QStringLiteral("login"), QStringLiteral("drop"), newLogin});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(row(newLogin), QString());
    EXPECT_FALSE(logsIn(newLogin, second));
    EXPECT_TRUE(logsIn(QStringLiteral("OPERADOR"), testing_backend::testPassword(QStringLiteral("OPERADOR"))));  // the others stay
}

// --read-only is all three restrictions; the login still reads.
TEST_P(ArvenAdmin, ReadOnlyLogin)
{
    const AdminRun r = admin({database, QStringLiteral("login"), QStringLiteral("add"), newLogin, QStringLiteral("--company"),
                              QStringLiteral("1"), QStringLiteral("--read-only")},
                             {QStringLiteral("so-leitura-1")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(row(newLogin), newLogin + QStringLiteral("\t1\tNO_INSERT,NO_UPDATE,NO_DELETE\tyes\tno"));
    EXPECT_TRUE(logsIn(newLogin, QStringLiteral("so-leitura-1")));
    // Dropped at the end because on PostgreSQL the login is a role of the whole cluster, which
    // outlives this test's database copy.
    admin({database, QStringLiteral("login"), QStringLiteral("drop"), newLogin});
}

// What the tool refuses, each with its reason and the plant left as it was.
TEST_P(ArvenAdmin, RefusesWithAReasonAndChangesNothing)
{
    // Taken before the cases, which all run on this one copy, so the final comparison catches a
    // change made by any of them.
    const QStringList before = listed();
    const QString good = QStringLiteral("long-enough-1");
    struct Case {
        QStringList args;  // after DATABASE login
        std::deque<QString> passwords;
        // 1 for a refusal by the plant or of the password, 2 for a command line the tool rejects,
        // as the cases below use them.
        int status;
        const char* says;
    };
    // Worked lengths: "seven77" has 7 characters and "curta" 5, both under the 8 required;
    // "operador" clashes with OPERADOR, so names compare without regard to case; an empty answer
    // queue makes GivenPasswords throw.
    const std::vector<Case> cases = {
        {{"add", "operador", "--company", "1"}, {good}, 1, "The login OPERADOR already exists"},
        {{"add", newLogin, "--company", "1,9"}, {good}, 1, "There is no company 9"},
        {{"add", newLogin, "--company", "1"}, {QStringLiteral("seven77")}, 1, "at least 8 characters"},
        {{"add", newLogin, "--company", "1"}, {}, 1, "No password given"},
        {{"add", "1ST_LOGIN", "--company", "1"}, {good}, 1, "A login name is a letter"},
        {{"add", "O'BRIEN", "--company", "1"}, {good}, 1, "A login name is a letter"},
        {{"password", "NINGUEM"}, {good}, 1, "There is no login NINGUEM"},
        {{"password", "OPERADOR"}, {QStringLiteral("curta")}, 1, "at least 8 characters"},
        {{"companies", "NINGUEM", "1"}, {}, 1, "There is no login NINGUEM"},
        {{"companies", "OPERADOR", "4"}, {}, 1, "There is no company 4"},
        {{"drop", "NINGUEM"}, {}, 1, "There is no login NINGUEM"},
        // Never a password from the command line, in any form.
        {{"add", newLogin, "--company", "1", "--password", good}, {good}, 2, "never taken from the command line"},
        {{"password", "OPERADOR", "--password=" + good}, {good}, 2, "never taken from the command line"},
        {{"password", "OPERADOR", good}, {good}, 2, "takes one NAME"},
        {{"add", newLogin, good, "--company", "1"}, {good}, 2, "takes one NAME"},
        {{"add", newLogin}, {good}, 2, "needs --company"},
        {{"add", newLogin, "--company", "1;2"}, {good}, 2, "not a list of company codes"},
        {{"list", "--no-delete"}, {}, 2, "takes nothing more"},
        {{"rename", "OPERADOR"}, {}, 2, "unknown action"},
    };
    for (const Case& c : cases) {
        const AdminRun r = admin(QStringList{database, QStringLiteral("login")} + c.args, c.passwords);
        EXPECT_EQ(r.status, c.status) << c.args.join(' ').toStdString() << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says))) << c.args.join(' ').toStdString() << ": " << r.err.toStdString();
        // good reaches the tool through the arguments or among the answers of many cases; neither
        // output stream may contain it, whatever the tool did with it.
        EXPECT_FALSE(r.err.contains(good) || r.out.contains(good)) << "a password was printed";
    }
    // Nothing changed: the same listing, and OPERADOR still logs in with its own password.
    EXPECT_EQ(listed(), before);
    EXPECT_TRUE(logsIn(QStringLiteral("OPERADOR"), testing_backend::testPassword(QStringLiteral("OPERADOR"))));
}

// On a server the owner may be named apart from the address: --user, its
// password asked for first (the first line of a pipe). An address that names
// a user of its own as well is refused.
TEST_P(ArvenAdmin, OwnerNamedByUser)
{
    if (GetParam() != Backend::Postgres) GTEST_SKIP() << "a file has no owner but whoever may write it";
    const QString bare = server::addressWithoutCredentials(database);
    // The owner comes from the address's user part, or else from PGUSER, which pg_cluster.h's
    // clusterAddress() sets for this process.
    QString owner = QUrl(database).userName();
    if (owner.isEmpty()) owner = qEnvironmentVariable("PGUSER");
    ASSERT_FALSE(owner.isEmpty()) << "the tests' addresses name the cluster's owner, or PGUSER does";
    QString withUser = bare;
    // Puts "<owner>@" right after the scheme, giving an address that names its own user, for the
    // refusal checked below.
    withUser.replace(QLatin1String("://"), QStringLiteral("://%1@").arg(owner));
    // The answers in prompt order: the owner's password is read first, then the new login's.
    GivenPasswords given({QStringLiteral("owner's password"), QStringLiteral("gerente-senha-1")});
    AdminRun r;
    QTextStream out(&r.out), err(&r.err);
    r.status = tools::runAdmin({bare, QStringLiteral("--user"), owner, QStringLiteral("login"), QStringLiteral("add"), newLogin,
                                QStringLiteral("--company"), QStringLiteral("1")},
                               given, out, err);
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(given.prompts, (QStringList{QStringLiteral("Password of %1 on the server: ").arg(owner), QStringLiteral("Password for %1: ").arg(newLogin)}));
    EXPECT_TRUE(logsIn(newLogin, QStringLiteral("gerente-senha-1")));
    // Naming the user both in the address and by --user is refused with status 1.
    r = admin({withUser, QStringLiteral("--user"), owner, QStringLiteral("login"), QStringLiteral("list")}, {QStringLiteral("x")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QLatin1String("give one or the other"))) << r.err.toStdString();
    admin({database, QStringLiteral("login"), QStringLiteral("drop"), newLogin});
}

// A server's role serves every plant there: a login another plant made
// already is added here without a password and keeps the one it has.
TEST_P(ArvenAdmin, RoleOfAnotherPlantKeepsItsPassword)
{
    if (GetParam() != Backend::Postgres) GTEST_SKIP() << "a file's logins are its own";
    AdminRun r = admin({database, QStringLiteral("login"), QStringLiteral("add"), newLogin, QStringLiteral("--company"), QStringLiteral("1")},
                       {QStringLiteral("senha-de-outra-planta")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // The other plant's rows, without its role: here the role alone is left.
    testing_backend::fillCopy(database, [&](data::Connection& c) {
        // The login's rows go, but a DELETE does not touch the cluster role, which stays as if
        // another plant had made it.
        c.execSQL(QStringLiteral("DELETE FROM ARVEN.LOGIN_COMPANY WHERE USERNAME = '%1'").arg(newLogin));
        c.execSQL(QStringLiteral("DELETE FROM ARVEN.LOGIN_ACCOUNT WHERE USERNAME = '%1'").arg(newLogin));
    });
    EXPECT_EQ(row(newLogin), QString());
    // No answers are queued: had the tool asked for a password, GivenPasswords would throw and the
    // status would not be 0, so a role already on the cluster is added without one.
    r = admin({database, QStringLiteral("login"), QStringLiteral("add"), newLogin, QStringLiteral("--company"), QStringLiteral("2")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QLatin1String("keeps its password"))) << r.out.toStdString();
    EXPECT_EQ(row(newLogin), newLogin + QStringLiteral("\t2\t-\tno\tno"));
    // The role keeps the password it was first given.
    EXPECT_TRUE(logsIn(newLogin, QStringLiteral("senha-de-outra-planta")));
    admin({database, QStringLiteral("login"), QStringLiteral("drop"), newLogin});
}

ARVEN_ON_BOTH_ENGINES(ArvenAdmin);

// Runs a program: standard input, stdout, stderr and exit status.
AdminRun runProgram(const QString& program, const QStringList& args, const QByteArray& input = {}, const QString& settings = {})
{
    // With settings given, the child gets ARVEN_SETTINGS pointing there, so it never reads the
    // developer's own settings file.
    QProcess p;
    if (!settings.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ARVEN_SETTINGS"), settings);
        p.setProcessEnvironment(env);
    }
    p.start(program, args);
    // Closing the write channel after the input gives the tool an end of input, which the
    // empty-input case relies on.
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(180000);
    // A program that crashed or was killed reports status -1.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

void write(const QString& path, const QByteArray& text)
{
    QFile f(path);
    // ASSERT_TRUE returns only from this helper on failure; the calling test goes on, with the
    // failure recorded.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

// The program itself, with a pipe for standard input: one line per password,
// and no plant where there is none.
TEST(ArvenAdminProgram, ReadsPasswordsFromStandardInput)
{
    QTemporaryDir dir;
    const QString plant = dir.filePath(QStringLiteral("plant.db"));
    // A plant file made directly, without PlantCopies, since the tool runs as a separate program
    // on it.
    testing_backend::makePlant(plant, adminPlant());
    const QString tool = QStringLiteral(ARVEN_ADMIN_BINARY);

    AdminRun r = runProgram(tool, {plant, QStringLiteral("login"), QStringLiteral("add"), QStringLiteral("GERENTE"),
                                   QStringLiteral("--company"), QStringLiteral("1")},
                            "senha da entrada\nnot read\n");
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, QString());  // no prompt on a pipe
    EXPECT_NO_THROW(server::openSuiteConnection({plant, QStringLiteral("GERENTE"), QStringLiteral("senha da entrada"), {}}));

    r = runProgram(tool, {plant, QStringLiteral("login"), QStringLiteral("password"), QStringLiteral("GERENTE")}, "");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QLatin1String("No password on standard input"))) << r.err.toStdString();
    // "1234567" has 7 characters, one short of 8, so it is refused and GERENTE keeps its first
    // password.
    r = runProgram(tool, {plant, QStringLiteral("login"), QStringLiteral("password"), QStringLiteral("GERENTE")}, "1234567\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QLatin1String("at least 8 characters"))) << r.err.toStdString();
    EXPECT_NO_THROW(server::openSuiteConnection({plant, QStringLiteral("GERENTE"), QStringLiteral("senha da entrada"), {}}));

    // A missing file is refused and not created; an empty file exists but holds no plant; no
    // arguments at all give usage status 2.
    r = runProgram(tool, {dir.filePath(QStringLiteral("missing.db")), QStringLiteral("login"), QStringLiteral("list")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QLatin1String("There is no plant file"))) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing.db"))));
    write(dir.filePath(QStringLiteral("empty.db")), {});
    r = runProgram(tool, {dir.filePath(QStringLiteral("empty.db")), QStringLiteral("login"), QStringLiteral("list")});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QLatin1String("holds no plant"))) << r.err.toStdString();
    EXPECT_EQ(runProgram(tool, {}).status, 2);
}

// The tool on a terminal of its own: each prompt, once it shows, is
// answered with its line. Returns what the terminal showed and the status.
struct TerminalRun {
    int status = -1;
    QByteArray shown;
};

TerminalRun onTerminal(const QStringList& args, const std::vector<std::pair<QByteArray, QByteArray>>& dialogue)
{
    // The argument bytes live in words, so the char pointers in argv stay valid through execv;
    // forkpty makes the pseudo-terminal the child's terminal and standard streams, and a child
    // whose exec fails exits with 127.
    std::vector<QByteArray> words = {QByteArray(ARVEN_ADMIN_BINARY)};
    for (const QString& a : args) words.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    // A failed fork returns status -1 with nothing shown.
    if (pid < 0) return {};
    if (pid == 0) {
        execv(argv[0], argv.data());
        _exit(127);
    }
    TerminalRun r;
    size_t next = 0;
    for (;;) {
        pollfd p{master, POLLIN, 0};
        // The loop ends after 60 seconds without output, or when read gives 0 or an error once the
        // child has closed the terminal.
        if (poll(&p, 1, 60000) <= 0) break;
        char buffer[512];
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;  // the terminal closes with the tool
        r.shown.append(buffer, n);
        // Prompts are matched against everything shown so far, so a prompt split across two reads
        // still matches; each answer is sent once, in dialogue order.
        if (next < dialogue.size() && r.shown.endsWith(dialogue[next].first)) {
            const QByteArray line = dialogue[next++].second + '\n';
            if (::write(master, line.constData(), static_cast<size_t>(line.size())) != line.size()) break;
        }
    }
    close(master);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal gives -1.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// At a terminal the password is asked for twice and never shown; two
// different answers change nothing.
TEST(ArvenAdminProgram, AsksAtATerminalWithoutEcho)
{
    QTemporaryDir dir;
    const QString plant = dir.filePath(QStringLiteral("plant.db"));
    testing_backend::makePlant(plant, adminPlant());
    // A pseudo-terminal echoes typed input unless the program turns echo off, so the password's
    // absence from shown means it was read without echo; the lower-case name is prompted in upper
    // case.
    TerminalRun r = onTerminal({plant, QStringLiteral("login"), QStringLiteral("add"), QStringLiteral("gerente"), QStringLiteral("--company"),
                                QStringLiteral("1")},
                               {{"Password for GERENTE: ", "senha-do-terminal"}, {"Again: ", "senha-do-terminal"}});
    ASSERT_EQ(r.status, 0) << r.shown.toStdString();
    EXPECT_TRUE(r.shown.contains("Login GERENTE added.")) << r.shown.toStdString();
    EXPECT_FALSE(r.shown.contains("senha-do-terminal")) << r.shown.toStdString();
    EXPECT_NO_THROW(server::openSuiteConnection({plant, QStringLiteral("GERENTE"), QStringLiteral("senha-do-terminal"), {}}));

    r = onTerminal({plant, QStringLiteral("login"), QStringLiteral("password"), QStringLiteral("GERENTE")},
                   {{"New password for GERENTE: ", "outra-senha-1"}, {"Again: ", "outra-senha-2"}});
    // Two different answers give status 1, and the first password still logs in.
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.shown.contains("The two passwords differ")) << r.shown.toStdString();
    EXPECT_FALSE(r.shown.contains("outra-senha")) << r.shown.toStdString();
    EXPECT_NO_THROW(server::openSuiteConnection({plant, QStringLiteral("GERENTE"), QStringLiteral("senha-do-terminal"), {}}));
}

// The printed connection text and other logins, as LOGIN -> password.
std::map<QString, QString> printedPasswords(const QString& out)
{
    std::map<QString, QString> passwords;
    // The connection text's USER NAME= and PASSWORD= lines give one pair; each line of the form "
    // LOGIN / PASSWORD  (" gives another.
    const QRegularExpression user(QStringLiteral("^USER NAME=(.*)$"), QRegularExpression::MultilineOption);
    const QRegularExpression password(QStringLiteral("^PASSWORD=(.*)$"), QRegularExpression::MultilineOption);
    const QRegularExpression other(QStringLiteral("^  (\\S+) / (\\S+)  \\("), QRegularExpression::MultilineOption);
    passwords[user.match(out).captured(1)] = password.match(out).captured(1);
    for (auto it = other.globalMatch(out); it.hasNext();) {
        const auto m = it.next();
        passwords[m.captured(1)] = m.captured(2);
    }
    return passwords;
}

// arven-demo-db prints each build's fresh passwords, and those log in; a
// passwords file chooses them instead.
TEST(ArvenDemoDbProgram, PrintsFreshPasswordsOrTheChosenOnes)
{
    QTemporaryDir dir;
    const QString tool = QStringLiteral(ARVEN_DEMO_DB_BINARY);
    const QString settings = dir.filePath(QStringLiteral("arven.conf"));
    // Both runs use one date and one settings file, so passwords that differ between them do not
    // come from their inputs.
    const QStringList day = {QStringLiteral("--date"), QStringLiteral("2024-12-13")};

    const QString a = dir.filePath(QStringLiteral("a.db")), b = dir.filePath(QStringLiteral("b.db"));
    const AdminRun first = runProgram(tool, QStringList{a} + day, {}, settings);
    ASSERT_EQ(first.status, 0) << first.err.toStdString();
    const AdminRun second = runProgram(tool, QStringList{b} + day, {}, settings);
    ASSERT_EQ(second.status, 0) << second.err.toStdString();
    const auto pa = printedPasswords(first.out), pb = printedPasswords(second.out);
    // Four logins, as many as kTestLogins, each password 12 characters of A-Z and 0-9 and none
    // equal to the other run's.
    ASSERT_EQ(pa.size(), 4u) << first.out.toStdString();
    ASSERT_EQ(pb.size(), 4u) << second.out.toStdString();
    for (const auto& [login, password] : pa) {
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z0-9]{12}$")).match(password).hasMatch()) << password.toStdString();
        EXPECT_NE(password, pb.at(login)) << login.toStdString();
    }
    EXPECT_NO_THROW(server::openSuiteConnection({b, QStringLiteral("CONSULTA"), pb.at(QStringLiteral("CONSULTA")), {}}));

    const QString chosen = dir.filePath(QStringLiteral("passwords"));
    QByteArray lines;
    for (const testing_backend::TestLogin& l : testing_backend::kTestLogins)
        lines += QByteArray(l.username) + '=' + l.password + '\n';
    write(chosen, lines);
    const QString c = dir.filePath(QStringLiteral("c.db"));
    const AdminRun third = runProgram(tool, QStringList{c, QStringLiteral("--passwords"), chosen} + day, {}, settings);
    ASSERT_EQ(third.status, 0) << third.err.toStdString();
    for (const testing_backend::TestLogin& l : testing_backend::kTestLogins)
        EXPECT_EQ(printedPasswords(third.out)[QString::fromLatin1(l.username)], QString::fromLatin1(l.password)) << l.username;
    EXPECT_NO_THROW(server::openSuiteConnection({c, QStringLiteral("OPERADOR"), QStringLiteral("op-pass-1"), {}}));

    // "curta" is 5 characters: the whole run is refused and d.db is never created.
    write(chosen, "OPERADOR=curta\n");
    const AdminRun refused = runProgram(tool, QStringList{dir.filePath(QStringLiteral("d.db")), QStringLiteral("--passwords"), chosen} + day, {}, settings);
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.contains(QLatin1String("at least 8 characters"))) << refused.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("d.db"))));
}

}  // namespace
