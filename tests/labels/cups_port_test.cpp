// TSPRN against a real print server: a private cupsd with its own
// configuration and socket in a scratch folder, a raw queue whose device is
// a file (a small backend writes the job's bytes there), made the default
// destination. The label must reach it in Windows-1252, ending with CR LF.
#include "labels/port_output.h"
#include "platform/data/errors.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cups/cups.h>
#include <gtest/gtest.h>

using namespace arven;

namespace {

// Creates or truncates the file; a failed open ends this helper through ASSERT_TRUE, and
// permissions are set only when a mode is given.
void writeFile(const QString& path, const QByteArray& text, QFileDevice::Permissions mode = {})
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(text);
    f.close();
    if (mode) f.setPermissions(mode);
}

// Each test gets its own cupsd under a fresh scratch folder, started in SetUp and stopped in
// TearDown, with CUPS_SERVER pointing at its socket in between.
class PrivateCups : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"/usr/sbin/cupsd", "/usr/sbin/lpadmin"}) {
            if (!QFile::exists(QString::fromLatin1(tool)))
                GTEST_SKIP() << tool << " is not installed (scripts/deps.sh installs cups-daemon and cups-client)";
        }
        const QString d = dir.path();
        const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                          QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;
        QFile::setPermissions(d, open);  // backends run as another user
        // These are the folders that cups-files.conf names below.
        for (const char* sub : {"state", "cache", "spool", "tmp", "log", "bin/backend", "out"})
            ASSERT_TRUE(QDir(d).mkpath(QString::fromLatin1(sub)));
        // Out and tmp are writable by anyone, so the backend can create label.prn whichever user
        // it runs as.
        QFile::setPermissions(d + QStringLiteral("/out"), open | QFileDevice::WriteGroup | QFileDevice::WriteOther);
        QFile::setPermissions(d + QStringLiteral("/tmp"), open | QFileDevice::WriteGroup | QFileDevice::WriteOther);
        // ServerBin is the scratch bin, which holds only the capture backend, so the system's
        // daemon helpers are linked in beside it.
        ASSERT_TRUE(QFile::link(QStringLiteral("/usr/lib/cups/daemon"), d + QStringLiteral("/bin/daemon")));
        socket = d + QStringLiteral("/s");
        output = d + QStringLiteral("/out/label.prn");
        // Listen on a path makes a local socket; with no authentication and every operation
        // allowed, lpadmin can set up the queue without credentials.
        writeFile(d + QStringLiteral("/cupsd.conf"),
                  "Listen " + socket.toUtf8() +
                      "\nLogLevel warn\nWebInterface No\nBrowsing Off\nDefaultAuthType None\n"
                      "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                      "<Policy default>\n  <Limit All>\n    Order deny,allow\n    Allow all\n  </Limit>\n</Policy>\n");
        const QByteArray root = d.toUtf8();
        writeFile(d + QStringLiteral("/cups-files.conf"),
                  "ServerRoot " + root + "\nStateDir " + root + "/state\nCacheDir " + root + "/cache\nRequestRoot " + root +
                      "/spool\nTempDir " + root + "/tmp\nErrorLog " + root + "/log/error_log\nAccessLog " + root +
                      "/log/access_log\nPageLog " + root + "/log/page_log\nServerBin " + root +
                      "/bin\nDataDir /usr/share/cups\n");
        // The device: whatever the queue sends lands in the file the URI names.
        writeFile(d + QStringLiteral("/bin/backend/capture"),
                  "#!/bin/sh\n[ $# -eq 0 ] && exit 0\nexec cat ${6:+\"$6\"} > \"${DEVICE_URI#capture:}\"\n", open);

        // -f keeps cupsd in the foreground, so it stays this QProcess's child and TearDown can
        // stop it.
        cupsd.setProgram(QStringLiteral("/usr/sbin/cupsd"));
        cupsd.setArguments({QStringLiteral("-f"), QStringLiteral("-c"), d + QStringLiteral("/cupsd.conf"),
                            QStringLiteral("-s"), d + QStringLiteral("/cups-files.conf")});
        cupsd.start();
        ASSERT_TRUE(cupsd.waitForStarted(5000));
        QElapsedTimer t;
        t.start();
        while (!QFile::exists(socket) && t.elapsed() < 10000) QThread::msleep(50);
        ASSERT_TRUE(QFile::exists(socket)) << "cupsd did not listen";

        // Kept so TearDown can restore it, or unset it if it was null here.
        previousServer = qgetenv("CUPS_SERVER");
        qputenv("CUPS_SERVER", socket.toUtf8());
        cupsSetServer(nullptr);  // the client library reads CUPS_SERVER again
        // -E enables the queue, -v gives the capture URI whose prefix the backend strips, and -m
        // raw passes the job's bytes on untouched.
        lpadmin({QStringLiteral("-p"), QStringLiteral("zebra"), QStringLiteral("-E"), QStringLiteral("-v"),
                 QStringLiteral("capture:") + output, QStringLiteral("-m"), QStringLiteral("raw")});
        // Both tests depend on this: TSPRN goes to the default destination, and deleting zebra
        // leaves none.
        lpadmin({QStringLiteral("-d"), QStringLiteral("zebra")});
    }

    void TearDown() override
    {
        // Terminate first, kill after 5 s, then wait once more to reap the process.
        if (cupsd.state() != QProcess::NotRunning) {
            cupsd.terminate();
            if (!cupsd.waitForFinished(5000)) cupsd.kill();
            cupsd.waitForFinished(2000);
        }
        if (previousServer.isNull())
            qunsetenv("CUPS_SERVER");
        else
            qputenv("CUPS_SERVER", previousServer);
        cupsSetServer(nullptr);
    }

    // A failed or slow lpadmin fails the test and shows its error output.
    void lpadmin(const QStringList& args)
    {
        QProcess p;
        p.start(QStringLiteral("/usr/sbin/lpadmin"), args);
        ASSERT_TRUE(p.waitForFinished(10000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    }

    // The queue's output once the job is done (empty after 15 s).
    QByteArray printed()
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 15000) {
            QFile f(output);
            if (f.exists() && f.open(QIODevice::ReadOnly)) {
                const QByteArray bytes = f.readAll();
                // The job counts as done only once the file ends with CR LF, because the backend
                // may still be writing it; a partial read is retried after 50 ms.
                if (bytes.endsWith("\r\n")) return bytes;
            }
            QThread::msleep(50);
        }
        return {};
    }

    QTemporaryDir dir;
    QProcess cupsd;
    QString socket, output;
    QByteArray previousServer;
};

}  // namespace

TEST_F(PrivateCups, TsprnPrintsARawJobOnTheDefaultDestinationInWindows1252)
{
    labels::EnviarImpressora(QStringLiteral("^XA^FDCarcaça €5^FS^XZ"), QStringLiteral("TSPRN"));
    // In Windows-1252 ç is the byte E7 and € is 80, and CR LF is appended. The literal is split
    // after each escape because a following a or 5 would otherwise be read as another hex digit.
    EXPECT_EQ(printed(), QByteArray("^XA^FDCarca\xE7" "a \x80" "5^FS^XZ\r\n"));
}

TEST_F(PrivateCups, WithoutADefaultDestinationTsprnFailsAtAssociation)
{
    // Deleting the only queue leaves no default destination.
    lpadmin({QStringLiteral("-x"), QStringLiteral("zebra")});
    try {
        labels::EnviarImpressora(QStringLiteral("A"), QStringLiteral("TSPRN"));
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Problemas ao abrir conexão com a porta TSPRN da impressora !"));
    }
}
