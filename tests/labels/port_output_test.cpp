// Label bytes as they reach a port: encodings, line end, port names and the
// failure stages of EnviarImpressora.
#include "labels/port_output.h"
#include "platform/data/errors.h"
#include "platform/os/settings.h"
#include "tests/support/settings_file.h"
#include "port_capture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cups/cups.h>
#include <sys/stat.h>
#include <gtest/gtest.h>

using namespace arven;
using namespace arven::labels;
using arven::labels_testing::CapturePorts;

namespace {

// Returns the marker "<missing>" when the file cannot be opened, so a missing file fails the
// comparison instead of matching empty content.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return "<missing>";
    return f.readAll();
}

// Runs EnviarImpressora and gives back the message of the Exception it throws, or an empty string
// when sending succeeds; exceptions of other types are not caught here.
QString failureOf(const QString& text, const QString& port)
{
    try {
        EnviarImpressora(text, port);
    } catch (const Exception& e) {
        return e.message();
    }
    return {};
}

using PortSettings = arven::testing::ScopedSettingsFile;

}  // namespace

TEST(PortOutput, DevicePortGetsUtf8AndCrLfWhileTheDefaultPrinterGetsWindows1252)
{
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("arven.conf"));
    const QString device = dir.filePath(QStringLiteral("lp0"));
    // The settings file maps LPT1 to a plain file in the temporary folder, so the device bytes can
    // be read back.
    os::writeSetting(QStringLiteral("port.LPT1"), device, settings);
    // While reader lives, port lookups read this settings file; the expectations below depend on
    // LPT1 resolving to device.
    PortSettings reader(settings);

    EnviarImpressora(QStringLiteral("^XA^FDAçougue^XZ"), QStringLiteral("LPT1"));
    // A device port gets UTF-8, so ç becomes the two bytes C3 A7, and CR LF is appended to the
    // label.
    EXPECT_EQ(readAll(device), QByteArray("^XA^FDA\xC3\xA7ougue^XZ\r\n"));
    // A second label replaces the first: each label opens the port anew.
    EnviarImpressora(QStringLiteral("ç"), QStringLiteral("LPT1"));
    EXPECT_EQ(readAll(device), QByteArray("\xC3\xA7\r\n"));

    // While ports lives, it replaces the port service, so the TSPRN label lands in its captured
    // default-printer channel.
    CapturePorts ports;
    EnviarImpressora(QStringLiteral("Ação ç €"), QStringLiteral("TSPRN"));
    ASSERT_EQ(ports.ports.size(), 1);
    EXPECT_EQ(ports.ports[0].target, QStringLiteral("<default printer>"));
    // In Windows-1252, ç is E7, ã is E3 and € is the single byte 80, followed by CR LF.
    EXPECT_EQ(ports.ports[0].bytes, QByteArray("A\xE7\xE3o \xE7 \x80\r\n"));
    EXPECT_TRUE(ports.ports[0].closed);
}

TEST(PortOutput, BlankTextOpensNothing)
{
    CapturePorts ports;
    // The third text also holds the control byte 01; the test expects it to count as blank along
    // with spaces, tabs and line ends.
    for (const QString& text : {QString(), QStringLiteral("   "), QStringLiteral(" \t\r\n\x01 ")})
        EnviarImpressora(text, QStringLiteral("LPT1"));
    EXPECT_TRUE(ports.ports.isEmpty());
}

TEST(PortOutput, LowerCaseTsprnAndOtherTextAreFilesOfThatName)
{
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    // Relative names such as lower-case tsprn resolve against the current folder. The previous
    // folder is restored before the checks.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    EnviarImpressora(QStringLiteral("X"), QStringLiteral("tsprn"));
    EnviarImpressora(QStringLiteral("Y"), dir.filePath(QStringLiteral("etiqueta.zpl")));
    QDir::setCurrent(previous);
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("tsprn"))), QByteArray("X\r\n"));
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("etiqueta.zpl"))), QByteArray("Y\r\n"));
}

TEST(PortOutput, PortNamesMapThroughSettingsOrDefaults)
{
    QTemporaryDir dir;
    const QString settings = dir.filePath(QStringLiteral("arven.conf"));
    os::writeSetting(QStringLiteral("port.COM2"), QStringLiteral("/dev/ttyUSB0"), settings);
    os::writeSetting(QStringLiteral("port.PRN"), QStringLiteral("/tmp/prn.out"), settings);
    const struct {
        const char* port;
        const char* withSettings;
        const char* without;
    } cases[] = {
        {"PRN", "/tmp/prn.out", "/dev/usb/lp0"},   {"LPT1", "/dev/usb/lp0", "/dev/usb/lp0"},
        {"LPT2", "/dev/usb/lp1", "/dev/usb/lp1"},  {"LPT4", "/dev/usb/lp3", "/dev/usb/lp3"},
        {"COM1", "/dev/ttyS0", "/dev/ttyS0"},      {"COM2", "/dev/ttyUSB0", "/dev/ttyS1"},
        {"com2", "/dev/ttyUSB0", "/dev/ttyS1"},    {"COM4", "/dev/ttyS3", "/dev/ttyS3"},
        {"LPT5", "LPT5", "LPT5"},                  {" LPT1", " LPT1", " LPT1"},
        {"\\\\srv\\zebra", "\\\\srv\\zebra", "\\\\srv\\zebra"},
    };
    {
        // none.conf is never written, so only the default mapping applies inside this block.
        PortSettings none(dir.filePath(QStringLiteral("none.conf")));
        for (const auto& c : cases)
            EXPECT_EQ(portDevicePath(QString::fromLatin1(c.port)), QString::fromLatin1(c.without)) << c.port;
    }
    PortSettings reader(settings);
    for (const auto& c : cases)
        EXPECT_EQ(portDevicePath(QString::fromLatin1(c.port)), QString::fromLatin1(c.withSettings)) << c.port;
}

TEST(PortOutput, EachFailureStageGivesItsMessageAndReleasesThePort)
{
    const struct {
        PortStage stage;
        const char* message;
    } cases[] = {
        {PortStage::Associate, "Problemas ao abrir conexão com a porta COM3 da impressora !"},
        {PortStage::Open, "Problemas ao abrir a porta COM3 da impressora !"},
        {PortStage::Write, "Problemas ao enviar dados para a impressora !"},
        {PortStage::Close, "Problemas ao fechar a conexão com a impressora !"},
    };
    for (const auto& c : cases) {
        // Each stage gets a fresh capture. make records the port before an Associate failure is
        // thrown, so exactly one port is recorded at every stage.
        CapturePorts ports;
        ports.failAt = c.stage;
        EXPECT_EQ(failureOf(QStringLiteral("^XA^XZ"), QStringLiteral("COM3")), QString::fromUtf8(c.message));
        ASSERT_EQ(ports.ports.size(), 1);
        EXPECT_TRUE(ports.ports[0].released) << c.message;
    }
}

TEST(PortOutput, RealPortsFailAtTheirStage)
{
    QTemporaryDir dir;
    // The parent folder does not exist, so the open stage fails and no file is left behind.
    const QString missingFolder = dir.filePath(QStringLiteral("nao/existe.prn"));
    EXPECT_EQ(failureOf(QStringLiteral("A"), missingFolder),
              QStringLiteral("Problemas ao abrir a porta ") + missingFolder + QStringLiteral(" da impressora !"));
    EXPECT_FALSE(QFile::exists(missingFolder));

    // The test expects a 260-character file name to fail earlier, at association.
    const QString longName = dir.filePath(QString(260, QLatin1Char('x')));
    EXPECT_EQ(failureOf(QStringLiteral("A"), longName),
              QStringLiteral("Problemas ao abrir conexão com a porta ") + longName + QStringLiteral(" da impressora !"));

    // A printer that is not there to take the bytes: a pipe nobody reads.
    const QString fifo = dir.filePath(QStringLiteral("lp9"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The expected message puts a FIFO with no reader at the open stage, so the call returns
    // instead of waiting for a reader.
    EXPECT_EQ(failureOf(QStringLiteral("A"), fifo),
              QStringLiteral("Problemas ao abrir a porta ") + fifo + QStringLiteral(" da impressora !"));

    // /dev/full takes the open and refuses every byte.
    if (QFile::exists(QStringLiteral("/dev/full"))) {
        // /dev/full accepts the open but fails every write, so the failure is reported at the
        // write stage.
        EXPECT_EQ(failureOf(QStringLiteral("A"), QStringLiteral("/dev/full")),
                  QStringLiteral("Problemas ao enviar dados para a impressora !"));
    }
}

// A label may name a farmer or a company: a file port made for it is the
// user's alone from its first byte, whatever the umask; a file or device that
// is already there keeps its mode (a printer device's group, a shared file's
// readers) and gets the label in place of what it held.
TEST(PortOutput, AFilePortIsMadePrivateAndAnExistingOneKeepsItsMode)
{
    QTemporaryDir dir;
    // No umask, so a mode left to it would show as 0666.
    struct NoUmask {
        // With umask 0, a created file's mode shows exactly what the code requests.
        mode_t before = ::umask(0);
        ~NoUmask() { ::umask(before); }
    } noUmask;
    const struct {
        const char* name;
        int existing;  // -1: no file before
        unsigned after;
    } cases[] = {{"made anew", -1, 0600}, {"world-readable", 0644, 0644}, {"group printer device", 0660, 0660},
                 {"private", 0600, 0600}};
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        if (c.existing >= 0) {
            QFile before(path);
            ASSERT_TRUE(before.open(QIODevice::WriteOnly));
            // The older content is longer than the new label, so readAll would show any
            // untruncated leftover bytes.
            before.write("an older label, longer than the new one");
            before.close();
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(c.existing)), 0);
        }
        EnviarImpressora(QStringLiteral("^XA^FDFulano^FS^XZ"), path);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        // The mask 07777 keeps the permission and special bits and drops the file-type bits.
        EXPECT_EQ(st.st_mode & 07777, c.after) << c.name;
        EXPECT_EQ(readAll(path), QByteArray("^XA^FDFulano^FS^XZ\r\n")) << c.name;
    }
}

TEST(PortOutput, TsprnWithoutAPrintServerFailsAtAssociation)
{
    QTemporaryDir dir;
    const QByteArray previous = qgetenv("CUPS_SERVER");
    // This socket path has no server behind it, so connecting to the print server fails.
    // cupsSetServer(nullptr) makes the client library read CUPS_SERVER again.
    qputenv("CUPS_SERVER", dir.filePath(QStringLiteral("no-cupsd.sock")).toLocal8Bit());
    cupsSetServer(nullptr);  // the client library reads CUPS_SERVER again
    const QString message = failureOf(QStringLiteral("A"), QStringLiteral("TSPRN"));
    // A null previous value means the variable was unset, so it is removed rather than set to an
    // empty value. Restoring happens before the check so later tests see the original server.
    if (previous.isNull())
        qunsetenv("CUPS_SERVER");
    else
        qputenv("CUPS_SERVER", previous);
    cupsSetServer(nullptr);
    EXPECT_EQ(message, QStringLiteral("Problemas ao abrir conexão com a porta TSPRN da impressora !"));
}
