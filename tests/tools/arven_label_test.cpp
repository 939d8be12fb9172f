// arven-label as layout authors run it: a ZPL file and a stored layout of
// the demo plant drawn to PNG files, unknown commands reported, usage refused.
#include "platform/os/settings.h"
#include "platform/server/demo_plant.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Result of one run of the tool: the exit code, or -1 when the process did not end normally, and
// everything it wrote to stdout and stderr, decoded as UTF-8.
struct ToolRun {
    int status = -1;
    QString out, err;
};

// Starts the built tool with the given arguments and waits up to 60 seconds. The offscreen
// platform lets it draw without a display. A non-empty settings path is passed through
// ARVEN_SETTINGS; otherwise the inherited environment decides.
ToolRun runTool(const QStringList& args, const QString& settings = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!settings.isEmpty()) env.insert(QStringLiteral("ARVEN_SETTINGS"), settings);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ARVEN_LABEL_BINARY), args);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Writes the bytes to a new or truncated file. It returns void because gtest's ASSERT macros
// return from the enclosing function, so a failed open stops only this helper.
void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

TEST(ArvenLabel, RendersEachLabelOfAFileAndListsWhatItDoesNotKnow)
{
    QTemporaryDir dir;
    const QString zpl = dir.filePath(QStringLiteral("two.zpl"));
    // Two labels are joined by CRLF. The first sets a 300 by 200 dot page, uses ^XY1 (a command
    // the tool does not know) and draws a box at 10,10 that is 100 wide and 50 high with a border
    // of 50, so the box is filled. The second label recalls a graphic that nothing has stored.
    write(zpl, "^XA^PW300^LL200^FO10,10^GB100,50,50^FS^XY1^XZ\r\n^XA^FO0,0^XGR:NOLOGO.GRF^FS^XZ");
    const QString png = dir.filePath(QStringLiteral("label.png"));
    // With -o label.png the first label is written to that name and later ones take a -2, -3
    // suffix, which is how the checks below find them.
    const ToolRun r = runTool({QStringLiteral("render"), zpl, QStringLiteral("--dpi"), QStringLiteral("300"), QStringLiteral("-o"), png});
    ASSERT_EQ(r.status, 0) << qPrintable(r.err);
    const QImage first(png);
    ASSERT_EQ(first.size(), QSize(300, 200));
    // Pixel 50,30 lies inside the filled box, which spans x 10 to 110 and y 10 to 60, so it must
    // be dark. Pixel 150,30 lies to the right of the box and must stay light.
    EXPECT_LT(qGray(first.pixel(50, 30)), 128);
    EXPECT_GT(qGray(first.pixel(150, 30)), 128);
    // The second label keeps the page size, as the printer does.
    EXPECT_EQ(QImage(dir.filePath(QStringLiteral("label-2.png"))).size(), QSize(300, 200));
    // No third file is written, so exactly two labels were found in the input.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("label-3.png"))));
    // Neither problem fails the run: the status is still 0. Both are reported on stdout, and the
    // pictures are still written.
    EXPECT_TRUE(r.out.contains(QStringLiteral("unknown command: ^XY1"))) << qPrintable(r.out);
    EXPECT_TRUE(r.out.contains(QStringLiteral("not drawn: Gráfico R:NOLOGO.GRF não está na memória da impressora")));

    // A graphics file given first is in the printer's memory for the label after it.
    const QString grf = dir.filePath(QStringLiteral("nologo.grf"));
    // The ~DG download stores a graphic under the name that the second label recalls. The file
    // holds no label of its own.
    write(grf, "~DGR:NOLOGO.GRF,00002,001,FFFF");
    // The files are read in argument order, so the graphic given first is in memory when the ZPL
    // file's second label recalls it.
    const ToolRun both = runTool({QStringLiteral("render"), grf, zpl, QStringLiteral("-o"), png});
    ASSERT_EQ(both.status, 0) << qPrintable(both.err);
    EXPECT_FALSE(both.out.contains(QStringLiteral("not drawn"))) << qPrintable(both.out);
    // The recalled graphic now lands at 0,0 of the second label and darkens its corner pixel.
    EXPECT_LT(qGray(QImage(dir.filePath(QStringLiteral("label-2.png"))).pixel(0, 0)), 128);
}

TEST(ArvenLabel, RefusesWrongUseAndFilesWithoutLabels)
{
    QTemporaryDir dir;
    const QString grf = dir.filePath(QStringLiteral("logo.grf"));
    write(grf, "~DGR:LOGO.GRF,2,1,FF00");
    const QString png = dir.filePath(QStringLiteral("x.png"));
    // Each argument list is a usage error and must exit with status 2: no command, render without
    // -o, a resolution of 250, a layout number that is not a number, a date parameter that is not
    // a calendar date, and an unknown command.
    const QStringList usage[] = {
        {},
        {QStringLiteral("render"), grf},
        {QStringLiteral("render"), grf, QStringLiteral("--dpi"), QStringLiteral("250"), QStringLiteral("-o"), png},
        {QStringLiteral("layout"), grf, QStringLiteral("X"), QStringLiteral("-o"), dir.path()},
        {QStringLiteral("layout"), grf, QStringLiteral("1"), QStringLiteral("--param"), QStringLiteral("D:date=31/02/2024"),
         QStringLiteral("-o"), dir.path()},
        {QStringLiteral("print"), grf},
    };
    for (const QStringList& args : usage) EXPECT_EQ(runTool(args).status, 2) << qPrintable(args.join(QLatin1Char(' ')));
    // A well-formed call on a file holding only a graphic download is not a usage error. It gives
    // status 1, a message on stderr and no picture.
    const ToolRun none = runTool({QStringLiteral("render"), grf, QStringLiteral("-o"), png});
    EXPECT_EQ(none.status, 1);
    EXPECT_TRUE(none.err.contains(QStringLiteral("holds no label")));
    EXPECT_FALSE(QFile::exists(png));
}

// Every file of the hostile corpus: a refusal is status 1 with its message
// and no picture written; the files a printer takes draw. An input past the
// byte limit is refused without being read whole.
TEST(ArvenLabel, HostileFilesAreRefusedWithTheirMessageOrDrawn)
{
    // Corpus files that must draw with status 0. Every other file not named limit_* must be
    // refused with status 1 and write no picture.
    const QStringList drawn = {"b64_garbage.zpl", "font_code_cut.zpl", "gfb_truncated.zpl", "hex_endless_repeat.zpl",
                               "hex_fill_rows.grf", "z64_bad_crc.zpl", "z64_bomb.zpl", "z64_truncated.zpl"};
    const QDir corpus(QStringLiteral(ARVEN_TEST_DATA_DIR "/../labels/zpl/hostile"));
    // The limit_* files (the most each limit lets through: large pages,
    // slow to write) are drawn in-process by the renderer's tests.
    const QStringList files = corpus.entryList(QDir::Files, QDir::Name).filter(QRegularExpression(QStringLiteral("^(?!limit_)")));
    // Requires more corpus files than drawn names, so that some file is expected to take the
    // refusal branch.
    ASSERT_GT(files.size(), drawn.size());
    QTemporaryDir dir;
    for (const QString& f : files) {
        const QString png = dir.filePath(f + QStringLiteral(".png"));
        const ToolRun r = runTool({QStringLiteral("render"), corpus.filePath(f), QStringLiteral("-o"), png});
        if (drawn.contains(f)) {
            EXPECT_EQ(r.status, 0) << qPrintable(f + r.err);
            EXPECT_TRUE(QFile::exists(png)) << qPrintable(f);
        } else {
            EXPECT_EQ(r.status, 1) << qPrintable(f + r.out);
            EXPECT_TRUE(r.err.contains(QStringLiteral(": Etiqueta recusada: "))) << qPrintable(f + r.err);
            EXPECT_FALSE(QFile::exists(png)) << qPrintable(f);
        }
    }
    const QString big = dir.filePath(QStringLiteral("big.zpl"));
    // One empty label followed by 9 MiB of spaces makes 9,437,190 bytes. That is past the limit of
    // 8,388,608 bytes (8 MiB), so the run must fail and write no picture.
    write(big, "^XA^XZ" + QByteArray(9 * 1024 * 1024, ' '));
    const ToolRun r = runTool({QStringLiteral("render"), big, QStringLiteral("-o"), dir.filePath(QStringLiteral("big.png"))});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("input past the limit of 8388608 bytes; nothing drawn"))) << qPrintable(r.err);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("big.png"))));
}

TEST(ArvenLabel, DrawsAStoredLayoutAtEveryResolutionWithItsGraphics)
{
    QTemporaryDir dir;
    // Builds a fresh demo plant database with a fixed today and the Minimal hash cost. It returns
    // the role password and the logins used below.
    arven::server::DemoOptions o;
    o.today = QDate(2024, 12, 13);
    o.hashCost = arven::server::HashCost::Minimal;
    const QString db = dir.filePath(QStringLiteral("plant.db"));
    const arven::server::DemoPlant plant = arven::server::createDemoDatabase(db, o);
    const QString settings = dir.filePath(QStringLiteral("arven.conf"));
    // The role password goes into a private settings file, which runTool passes on through
    // ARVEN_SETTINGS.
    arven::os::writeSetting(QString::fromLatin1(arven::os::kRolePasswordSetting), plant.rolePassword, settings);
    const QString params = dir.filePath(QStringLiteral("demo.params"));
    // A connection parameter file naming the database file, the first demo login and company 1. It
    // serves as the file argument of the layout command.
    write(params, QStringLiteral("SERVER NAME=%1\nUSER NAME=%2\nPASSWORD=%3\nDEFAULT COMPANY=1\n")
                      .arg(db, plant.logins.front().username, plant.logins.front().password)
                      .toUtf8());
    const QString out = dir.filePath(QStringLiteral("out"));
    // Layout 1 with three parameters. The name:type=value form gives a date and a number; CRACHA
    // has no type, and its value 0001/1 is looked for in every ZPL output below.
    const QStringList args = {QStringLiteral("layout"), params, QStringLiteral("1"),
                              QStringLiteral("--param"), QStringLiteral("DATA_ABATE:date=2024-12-11"),
                              QStringLiteral("--param"), QStringLiteral("EMPRESA:number=1"),
                              QStringLiteral("--param"), QStringLiteral("CRACHA=0001/1"),
                              QStringLiteral("-o"), out};
    const ToolRun r = runTool(args, settings);
    ASSERT_EQ(r.status, 0) << qPrintable(r.err + r.out);
    EXPECT_TRUE(r.out.contains(QStringLiteral("graphics in the printer's memory: LOGOARV.GRF, SIFUE.GRF, SIFCHN.GRF")));
    EXPECT_FALSE(r.out.contains(QStringLiteral("unknown command"))) << qPrintable(r.out);
    EXPECT_FALSE(r.out.contains(QStringLiteral("not drawn"))) << qPrintable(r.out);
    const struct {
        int dpi;
        QSize page;
    } versions[] = {{203, {812, 1218}}, {300, {1200, 1800}}, {600, {2400, 3600}}};
    for (const auto& v : versions)
        for (int n = 1; n <= 6; ++n) {
            // Outputs are named layout-<layout>-<dpi>-<n>, each a PNG plus the ZPL it was drawn
            // from. Six are expected per resolution, and the check after the loop confirms there
            // is no seventh at 203 dpi.
            const QString base = QStringLiteral("%1/layout-1-%2-%3").arg(out).arg(v.dpi).arg(n);
            EXPECT_EQ(QImage(base + QStringLiteral(".png")).size(), v.page) << qPrintable(base);
            QFile zpl(base + QStringLiteral(".zpl"));
            ASSERT_TRUE(zpl.open(QIODevice::ReadOnly));
            EXPECT_TRUE(zpl.readAll().contains("^FD0001/1^FS"));
        }
    EXPECT_FALSE(QFile::exists(out + QStringLiteral("/layout-1-203-7.png")));

    // A parameter the statement needs and the command line lacks: the printing's own message.
    const ToolRun missing = runTool({QStringLiteral("layout"), params, QStringLiteral("1"), QStringLiteral("-o"), out}, settings);
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("não previsto na Rotina de Impressão"))) << qPrintable(missing.err);
}
