// The label preview: label files rendered and compared with stored
// pictures, barcodes read back by independent decoders, shapes on their
// exact dots, downloads remembered per printer, unknown commands listed.
//
// ARVEN_UPDATE_GOLDENS=1 rewrites the stored pictures from the current
// rendering (look at them before committing).
#include "zpl/zpl_commands.h"
#include "zpl/zpl_graphic_data.h"
#include "zpl/zpl_object_store.h"
#include "zpl/zpl_render.h"

#include "barcode_reader.h"
#include "tests/ui/ui_test_support.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFile>

using namespace arven;
using namespace arven::labels;
using namespace arven::labels_testing;

// Readable lists in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The directory macro and "/zpl/" join at compile time; name is appended to them, so it may hold a
// subfolder such as "golden/...".
QString dataPath(const QString& name) { return QStringLiteral(ARVEN_TEST_DATA_DIR "/zpl/") + name; }

QByteArray readLabel(const QString& name)
{
    QFile f(dataPath(name));
    // The failure is recorded but the test goes on; readAll on a file that never opened returns an
    // empty array, so the label renders as nothing and the checks after it fail too.
    if (!f.open(QIODevice::ReadOnly)) ADD_FAILURE() << "cannot read " << qPrintable(name);
    return f.readAll();
}

// Dots darker than the midpoint count as ink, so light antialiased edges count as paper.
bool isInk(const QImage& img, int x, int y) { return qGray(img.pixel(x, y)) < 128; }

// Dots whose ink differs between two pages of the same size.
int differingDots(const QImage& a, const QImage& b)
{
    // Walks a's size only: both pages must have the same size, which the golden comparison asserts
    // before calling this.
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += isInk(a, x, y) != isInk(b, x, y);
    return n;
}

// How many dots are ink, and the smallest rectangle holding all of them; a page without ink keeps
// a null rectangle and zero dots.
struct Ink {
    int dots = 0;
    QRect bounds;
};

Ink inkOf(const QImage& img)
{
    Ink k;
    // One gray byte per dot lets each row be read from its scanline rather than through pixel()
    // calls.
    const QImage g = img.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < g.height(); ++y) {
        const uchar* line = g.constScanLine(y);
        for (int x = 0; x < g.width(); ++x)
            if (line[x] < 128) {
                ++k.dots;
                // Union with a null rectangle gives the other one, so the first ink dot starts the
                // bounds and each later dot only widens them.
                k.bounds |= QRect(x, y, 1, 1);
            }
    }
    return k;
}

class ZplRender : public ::testing::Test {
protected:
    // Runs once before the suite's first test, so every rendering happens after
    // ui::ensureApplication().
    static void SetUpTestSuite() { ui::ensureApplication(); }
};

}  // namespace

TEST_F(ZplRender, LabelFilesMatchTheirStoredPictures)
{
    struct Case {
        const char* file;
        int dpi;
        // A file rendered first into the same store, so the case's label can recall what it
        // downloaded.
        const char* earlierSend;  // downloaded to the same printer before
    };
    const Case cases[] = {
        {"text_fonts.zpl", 203, nullptr},     {"boxes.zpl", 203, nullptr},
        {"reverse.zpl", 203, nullptr},        {"barcodes.zpl", 203, nullptr},
        {"graphic_recall.zpl", 203, "graphic_download.grf"}, {"field_block.zpl", 203, nullptr},
        {"accents.zpl", 203, nullptr},        {"classification_203.zpl", 203, nullptr},
        {"classification_300.zpl", 300, nullptr},
    };
    // Only the variable's presence is tested: any value, even 0, turns on rewriting.
    const bool update = qEnvironmentVariableIsSet("ARVEN_UPDATE_GOLDENS");
    // Makes the golden folder so the first rewrite can save into it; nothing happens if it already
    // exists.
    QDir().mkpath(dataPath(QStringLiteral("golden")));
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.file);
        SCOPED_TRACE(qPrintable(QStringLiteral("%1 at %2 dpi").arg(name).arg(c.dpi)));
        // A fresh store per case, so no case sees another case's downloads.
        ZplObjectStore printer;
        if (c.earlierSend) {
            // A download-only file must yield no label pages; its objects stay in printer.
            EXPECT_TRUE(renderZplLabels(readLabel(QString::fromLatin1(c.earlierSend)), c.dpi, &printer).empty());
        }
        const ZplLabelImage r = renderZpl(readLabel(name), c.dpi, &printer);
        ASSERT_FALSE(r.image.isNull());
        EXPECT_EQ(r.unknownCommands, QStringList());
        EXPECT_EQ(r.problems, QStringList());
        // The file name up to its first dot plus the resolution: classification_300.zpl at 300 dpi
        // gives golden/classification_300_300.png.
        const QString golden = dataPath(QStringLiteral("golden/%1_%2.png").arg(name.section(QLatin1Char('.'), 0, 0)).arg(c.dpi));
        if (update) {
            ASSERT_TRUE(r.image.save(golden));
            // Rewriting skips the comparison, so an update run passes whatever is drawn.
            continue;
        }
        const QImage stored(golden);
        ASSERT_FALSE(stored.isNull()) << qPrintable(golden);
        ASSERT_EQ(stored.size(), r.image.size());
        // Font rasterising may move a few dots between library versions; a
        // misplaced field moves hundreds.
        const int tolerance = std::max(20, r.image.width() * r.image.height() / 2000);
        // On an 812 by 1218 page the tolerance is 989016 / 2000 = 494 dots; pages under 40000 dots
        // keep the floor of 20.
        EXPECT_LE(differingDots(stored, r.image), tolerance);
        // The rendering that failed, for a look beside the stored one.
        if (differingDots(stored, r.image) > tolerance) r.image.save(QDir::temp().filePath(QFileInfo(golden).fileName()));
    }
}

TEST_F(ZplRender, EveryBarcodeReadsBackAsItsFieldData)
{
    {
        // No store: whatever barcodes.zpl downloads lasts for this call only.
        const ZplLabelImage r = renderZpl(readLabel(QStringLiteral("barcodes.zpl")), 203);
        ASSERT_FALSE(r.image.isNull());
        // The result is searched by contains, so the order of the symbols and any extra ones found
        // do not matter; each expected entry pairs zbar's symbology name with the exact decoded
        // bytes.
        const auto found = readWithZbar(r.image);
        const QList<QPair<QString, QByteArray>> expected = {
            {QStringLiteral("CODE-128"), "1234567890"},
            {QStringLiteral("CODE-128"), "CARC-A17"},
            {QStringLiteral("EAN-13"), "7891234567895"},  // the printer adds the check digit
            {QStringLiteral("I2/5"), "0012345678"},
            {QStringLiteral("QR-Code"), "ARVEN LOTE 12 BANDA A"},
            {QStringLiteral("CODE-128"), "123456"},       // rotated, subset C invoked
            {QStringLiteral("CODE-128"), "NO TEXT 77"},
        };
        for (const auto& e : expected) EXPECT_TRUE(found.contains(e)) << qPrintable(e.first) << " " << e.second.constData();
        // zbar reads no Data Matrix: libdmtx reads the symbol's area.
        EXPECT_EQ(readDataMatrix(r.image, QRect(330, 350, 300, 300)), QByteArray("ARVEN-12345"));
    }
    // A whole label at each resolution, with the printer's default QR module size.
    for (int dpi : {203, 300}) {
        SCOPED_TRACE(dpi);
        // The same two files the golden test renders, each at its own resolution.
        const ZplLabelImage r = renderZpl(readLabel(QStringLiteral("classification_%1.zpl").arg(dpi)), dpi);
        const auto found = readWithZbar(r.image);
        EXPECT_TRUE(found.contains({QStringLiteral("CODE-128"), "0017/1"}));
        EXPECT_TRUE(found.contains({QStringLiteral("QR-Code"), "0017/1;11/12/2024;UE"}));
    }
}

TEST_F(ZplRender, BarcodeDataTheSymbologyRefusesIsReportedAndNotDrawn)
{
    // EAN-13 takes digits only: letters make the symbol refused as a whole, with one problem and
    // no ink.
    const ZplLabelImage r = renderZpl("^XA^FO10,10^BEN,50^FDNOT DIGITS^FS^XZ", 203);
    ASSERT_EQ(r.problems.size(), 1);
    // Only the start of the message is fixed, so the text after the data may change.
    EXPECT_TRUE(r.problems[0].startsWith(QStringLiteral("Código de barras com ^FDNOT DIGITS não desenhado"))) << qPrintable(r.problems[0]);
    // Zero dots means neither the bars nor any interpretation line were drawn.
    EXPECT_EQ(inkOf(r.image).dots, 0);
}

TEST_F(ZplRender, WhatItDrawsOnlyApproximatelyIsSaid)
{
    struct Case {
        const char* zpl;
        const char* problem;
    };
    // Every command here is known but only partly drawn: each label must report exactly this one
    // problem and list no unknown commands.
    const Case cases[] = {
        {"^XA^FO10,10^BCN,50^FD>;>80112345678901234^FS^XZ", "^BC: FNC1 (>8) não codificado em ^FD>;>80112345678901234"},
        {"^XA^FO10,10^A0N,20,20^FB200,2,0,J^FDTexto justificado^FS^XZ", "^FB justificado (J) desenhado alinhado à esquerda"},
        {"^XA^FO10,10^BCN,50,Y,N,N,U^FD12345678901^FS^XZ", "^BC modo U desenhado como modo N"},
        {"^XA^FO10,10^BXN,5,140^FDABC^FS^XZ", "^BX qualidade 140 desenhada como ECC 200"},
        {"^XA^FO10,10^GFC,10,10,1,abc^FS^XZ", "^GF não desenhado: formato de dados C não suportado"},
        {"~DYR:X,C,G,10,1,abc^XA^XZ", "~DY R:X: dados compactados (AR) não suportados"},
    };
    for (const Case& c : cases) {
        const ZplLabelImage r = renderZpl(c.zpl, 203);
        // Whole lists are compared, so changed wording or an extra problem fails the case.
        EXPECT_EQ(r.problems, QStringList{QString::fromUtf8(c.problem)}) << c.zpl;
        EXPECT_TRUE(r.unknownCommands.isEmpty()) << c.zpl;
    }
}

TEST_F(ZplRender, ShapesLandOnTheirDots)
{
    struct Case {
        const char* zpl;
        QRect ink;
    };
    // Offsets: ^LH5,5 adds 5 to both axes, ^LS-10 moves the field 10 dots right, ^FT puts the
    // box's bottom left at y 60 so its top is 20, and a reversed box inverts what is already
    // drawn, so drawn first on blank paper it leaves ink that the solid box then covers.
    const Case cases[] = {
        {"^XA^FO10,20^GB30,40,30^FS^XZ", {10, 20, 30, 40}},
        {"^XA^LH5,5^FO10,20^GB30,40,30^FS^XZ", {15, 25, 30, 40}},
        {"^XA^FT10,60^GB30,40,30^FS^XZ", {10, 20, 30, 40}},                         // ^FT: bottom left
        {"^XA^FO10,20^GB30,40,30^FS^FO10,20^GB30,20,20^FR^FS^XZ", {10, 40, 30, 20}}, // reverse clears
        {"^XA^FO10,20^GB30,40,30^FS^FO10,20^GB30,20,20,W^FS^XZ", {10, 40, 30, 20}},  // white box
        {"^XA^FO10,20^GB30,20,20^FR^FS^FO10,20^GB30,40,30^FS^XZ", {10, 20, 30, 40}}, // order matters
        {"^XA^LS-10^FO10,20^GB30,40,30^FS^XZ", {20, 20, 30, 40}},
        {"^XA^FO10,20^GFA,4,4,1,FFFFFFFF^FS^XZ", {10, 20, 8, 4}},
        {"^XA^FO10,20^GFA,4,4,1,:Z64:eJz7////fwAJ+gP9:0000^FS^XZ", {10, 20, 8, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zpl);
        const ZplLabelImage r = renderZpl(c.zpl, 203);
        // All problems go into one line, parted by '|'.
        EXPECT_TRUE(r.problems.isEmpty()) << qPrintable(r.problems.join(QLatin1Char('|')));
        const Ink k = inkOf(r.image);
        EXPECT_EQ(k.bounds, c.ink);
        // Dots equal to the rectangle's area, with matching bounds, prove the ink fills it
        // solidly, with no hole and no stray dot; the ^GF cases give 4 bytes of 1 per row, 8 dots
        // wide and 4 rows tall.
        EXPECT_EQ(k.dots, c.ink.width() * c.ink.height());
    }
}

TEST_F(ZplRender, PageSizeComesFromTheLabelOrFourBySixInches)
{
    EXPECT_EQ(renderZpl("^XA^PW400^LL300^XZ", 203).image.size(), QSize(400, 300));
    // Without ^PW and ^LL the page is 4 by 6 inches: 4 × 203 = 812 and 6 × 203 = 1218 dots.
    EXPECT_EQ(renderZpl("^XA^XZ", 203).image.size(), QSize(812, 1218));
    const QImage p300 = renderZpl("^XA^XZ", 300).image;
    EXPECT_EQ(p300.size(), QSize(1200, 1800));
    // 300 dots per inch over 0.0254 m is 11811.02, stored as 11811 dots per meter.
    EXPECT_EQ(p300.dotsPerMeterX(), 11811);
}

TEST_F(ZplRender, RotatedTextRunsDownFromItsOrigin)
{
    const Ink upright = inkOf(renderZpl("^XA^FO100,100^A0N,40,40^FDLOTE 12^FS^XZ", 203).image);
    const Ink turned = inkOf(renderZpl("^XA^FO100,100^A0R,40,40^FDLOTE 12^FS^XZ", 203).image);
    EXPECT_GT(upright.bounds.width(), upright.bounds.height());
    EXPECT_GT(turned.bounds.height(), turned.bounds.width());
    // Same height as the upright width and the same dot count: the R text is the upright text
    // turned a quarter turn.
    EXPECT_EQ(turned.bounds.height(), upright.bounds.width());
    EXPECT_EQ(turned.dots, upright.dots);
    EXPECT_GE(turned.bounds.left(), 100);
    EXPECT_LE(turned.bounds.left(), 110);
    // The turned ink begins near the field origin, at most 10 dots right of it and no lower than 4
    // dots below it.
    EXPECT_LE(turned.bounds.top(), 104);
}

TEST_F(ZplRender, CommandsItDoesNotKnowAreListedNotDropped)
{
    // Two labels, then a stray ^FO after the last ^XZ; ^PQ2 must not add pages, as the count of
    // two shows.
    const std::vector<ZplLabelImage> pages = renderZplLabels(
        "~ZZ1^XA^FO10,10^A0N,30,30^FDOK^FS^XY123^PQ2^FO10,50^XGR:MISSING.GRF,1,1^FS^XZ"
        "^XA^FO5,5^GB10,10,10^FS^XZ^FO1,1",
        203);
    ASSERT_EQ(pages.size(), 2u);
    // A command before the first ^XA is listed with the first page, with its parameters kept.
    EXPECT_EQ(pages[0].unknownCommands, (QStringList{QStringLiteral("~ZZ1"), QStringLiteral("^XY123")}));
    // A missing graphic is a problem, not an unknown command, and the rest of the label still
    // draws.
    EXPECT_EQ(pages[0].problems, QStringList{QStringLiteral("Gráfico R:MISSING.GRF não está na memória da impressora")});
    // Commands after the last label are listed with the last page and marked as outside a label.
    EXPECT_EQ(pages[1].unknownCommands, QStringList{QStringLiteral("^FO1,1 (fora de ^XA...^XZ)")});
    EXPECT_GT(inkOf(pages[0].image).dots, 0);

    const ZplLabelImage none = renderZpl("~QQ", 203);
    // Input without any label gives a null image but still lists what it did not know.
    EXPECT_TRUE(none.image.isNull());
    EXPECT_EQ(none.unknownCommands, QStringList{QStringLiteral("~QQ")});
}

TEST_F(ZplRender, GraphicsStayInThePrinterTheyWereSentTo)
{
    const QByteArray download = readLabel(QStringLiteral("graphic_download.grf"));
    const QByteArray recall = "^XA^PW200^LL100^FO0,0^XGR:LOGOTEST.GRF,1,1^FS^XZ";
    ZplObjectStore first, other;
    // The download file alone yields no pages; its graphic is kept in first.
    EXPECT_TRUE(renderZplLabels(download, 203, &first).empty());
    const ZplLabelImage r = renderZpl(recall, 203, &first);
    EXPECT_TRUE(r.problems.isEmpty());
    const Ink k = inkOf(r.image);
    // The recalled graphic is 64 by 32 dots at the origin, with ink at the frame corner and the
    // centre but not between them.
    EXPECT_EQ(k.bounds, QRect(0, 0, 64, 32));
    EXPECT_TRUE(isInk(r.image, 0, 0));    // the frame
    EXPECT_TRUE(isInk(r.image, 32, 16));  // the disc
    EXPECT_FALSE(isInk(r.image, 10, 16));

    const ZplLabelImage elsewhere = renderZpl(recall, 203, &other);
    // other never got the download, so the recall is a problem and draws nothing.
    EXPECT_EQ(elsewhere.problems, QStringList{QStringLiteral("Gráfico R:LOGOTEST.GRF não está na memória da impressora")});
    EXPECT_EQ(inkOf(elsewhere.image).dots, 0);
    // Without a store the download lasts for its own call only.
    EXPECT_TRUE(renderZpl(download + recall, 203).problems.isEmpty());
    EXPECT_FALSE(renderZpl(recall, 203).problems.isEmpty());

    // Ports are matched without regard to case or surrounding blanks, and each port keeps one
    // store for the program's life, as the equal addresses show.
    EXPECT_EQ(&printerStore(QStringLiteral("lpt1")), &printerStore(QStringLiteral("LPT1 ")));
    EXPECT_NE(&printerStore(QStringLiteral("LPT1")), &printerStore(QStringLiteral("COM1")));
}

TEST_F(ZplRender, DownloadedPngIsRecalledByImageMove)
{
    QImage png(16, 8, QImage::Format_ARGB32);
    png.fill(Qt::white);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 4; ++x) png.setPixel(x, y, qRgb(0, 0, 0));
    QByteArray bytes;
    {
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        png.save(&buf, "PNG");
    }
    // The size field is the PNG's byte count while the data goes as uppercase hex, two characters
    // per byte; the object downloaded as MARCA is recalled as MARCA.PNG.
    const QByteArray zpl = "~DYR:MARCA,A,P," + QByteArray::number(bytes.size()) + ",0," + bytes.toHex().toUpper() +
                           "^XA^PW100^LL50^FO20,10^IMR:MARCA.PNG^FS^XZ";
    const ZplLabelImage r = renderZpl(zpl, 203);
    EXPECT_TRUE(r.problems.isEmpty()) << qPrintable(r.problems.join(QLatin1Char('|')));
    // Only the four black columns print, 4 by 8 dots at the field origin; the white part stays
    // paper.
    EXPECT_EQ(inkOf(r.image).bounds, QRect(20, 10, 4, 8));
}

TEST_F(ZplRender, TextInADownloadedTrueTypeFontUsesThatFont)
{
    QFile ttf(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"));
    ASSERT_TRUE(ttf.open(QIODevice::ReadOnly)) << "fonts-dejavu-core is one of the build's packages";
    const QByteArray font = ttf.readAll();
    // Sent as binary: the payload holds carets and tildes of its own.
    const QByteArray download = "~DYR:DEJAVU,B,T," + QByteArray::number(font.size()) + ",0," + font;
    const QByteArray stored = "^XA^PW400^LL100^FO10,10^A@N,40,40,R:DEJAVU.TTF^FDArven 12^FS^XZ";
    const QByteArray fontZero = "^XA^PW400^LL100^FO10,10^A0N,40,40^FDArven 12^FS^XZ";

    const ZplLabelImage withFont = renderZpl(download + stored, 203);
    EXPECT_TRUE(withFont.problems.isEmpty()) << qPrintable(withFont.problems.join(QLatin1Char('|')));
    EXPECT_TRUE(withFont.unknownCommands.isEmpty());
    const QImage zero = renderZpl(fontZero, 203).image;
    // More than 200 differing dots shows the text used the downloaded font rather than font 0.
    EXPECT_GT(differingDots(withFont.image, zero), 200);

    const ZplLabelImage without = renderZpl(stored, 203);
    EXPECT_EQ(without.problems,
              QStringList{QStringLiteral("Fonte R:DEJAVU.TTF não está na memória da impressora; usada a fonte 0")});
    // Without the download the field falls back to font 0 and matches that rendering dot for dot.
    EXPECT_EQ(differingDots(without.image, zero), 0);
}

TEST(ZplData, CompressedHexExpandsToRows)
{
    struct Case {
        const char* data;
        int bytesPerRow;
        const char* rows;
    };
    // Row lengths are in hex digits, twice bytesPerRow: in "1,:" at 1 byte the row is "10", and
    // the colon repeats it to make "1010".
    const Case cases[] = {
        {"IF0", 2, "FFF0"},                  // I: three times
        {"gA", 10, "AAAAAAAAAAAAAAAAAAAA"},  // g: twenty times
        {"F,", 2, "F000"},                   // comma: zeros to the row's end
        {"0!", 2, "0FFF"},                   // exclamation: ones to the row's end
        {"12AB:", 2, "12AB12AB"},            // colon: the row before again
        {"1,:", 1, "1010"},
        {"12 34\n", 2, "1234"},              // blanks and breaks are skipped
    };
    for (const Case& c : cases)
        EXPECT_EQ(zpl::expandCompressedHex(c.data, c.bytesPerRow), QByteArray(c.rows)) << c.data;
}

TEST(ZplData, BinaryPayloadsMayHoldCaretsAndTildes)
{
    // 0x5E and 0x7E are the caret and the tilde; the byte count of 2 makes the splitter take them
    // as ^GF data.
    const QByteArray label = QByteArray("^XA^FO0,0^GFB,2,2,1,") + QByteArray("\x5E\x7E", 2) + "^FS^XZ";
    const std::vector<zpl::Command> commands = zpl::splitCommands(label);
    // ^XA, ^FO, ^GF, ^FS and ^XZ: five commands, none started inside the payload.
    ASSERT_EQ(commands.size(), 5u);
    EXPECT_EQ(commands[2].code, QByteArray("GF"));
    EXPECT_TRUE(commands[2].params.endsWith(QByteArray("\x5E\x7E", 2)));
    EXPECT_EQ(commands[3].code, QByteArray("FS"));
}
