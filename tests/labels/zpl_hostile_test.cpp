// Label bytes written by an attacker: every input of tests/labels/zpl/hostile/
// (and each crash the fuzz targets found) is drawn within the limits or
// refused with a message naming the command and the limit. None crashes,
// and a refused input leaves the printer's memory as it was.
#include "zpl/zpl_graphic_data.h"
#include "zpl/zpl_limits.h"
#include "zpl/zpl_object_store.h"
#include "zpl/zpl_render.h"

#include "platform/ui/application.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace arven::labels;

namespace {

QByteArray hostile(const char* name)
{
    QFile f(QStringLiteral(ARVEN_TEST_DATA_DIR "/zpl/hostile/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// Dots of ink on a page (8-bit grey, as the renderer draws it).
int inkDots(const QImage& page)
{
    int n = 0;
    for (int y = 0; y < page.height(); ++y) {
        const uchar* line = page.constScanLine(y);
        for (int x = 0; x < page.width(); ++x) n += line[x] < 128;
    }
    return n;
}

// Text needs the font database, which needs the application object.
class ZplHostile : public ::testing::Test {
protected:
    static void SetUpTestSuite() { arven::ui::ensureApplication(); }
};

}  // namespace

// Inputs past a limit: one image-less result, whose refusal names the
// command and the limit; the printer's memory is left as it was.
TEST_F(ZplHostile, InputsPastALimitAreRefusedNamingTheCommandAndTheLimit)
{
    struct Case {
        const char* file;
        const char* refusal;
    };
    const Case cases[] = {
        {"gf_row_width_overflow.zpl", "^GF: 268435456 bytes por linha (limite 4000)"},
        {"gf_total_huge.zpl", "^GF: gráfico de 2000000000 bytes (limite 1310720 bytes)"},
        {"gf_rows_huge.zpl", "^GF: 1000000 linhas (limite 32000)"},
        {"pw_huge.zpl", "^PW: largura em pontos 99999 (limite 2560)"},
        {"ll_huge.zpl", "^LL: comprimento em pontos 2000000000 (limite 32000)"},
        {"page_area.zpl", "^XZ: etiqueta de 2560 x 32000 pontos (limite 29360128 pontos por etiqueta)"},
        {"gb_huge.zpl", "^GB: campo de 30000 x 30000 pontos (limite 10485760 pontos por campo)"},
        {"gb_width_overflow.zpl", "^GB: largura em pontos 4294967296 (limite 32000)"},
        {"gc_huge.zpl", "^GC: campo de 32000 x 32000 pontos"},
        {"ge_thickness_min.zpl", "^GE: espessura em pontos -2147483648 (limite 32000)"},
        {"gd_huge.zpl", "^GD: campo de 32000 x 32000 pontos"},
        {"dy_graphic_huge.zpl", "~DY: gráfico de 99999999999 bytes (limite 1310720 bytes)"},
        {"dy_length_max.zpl", "~DY: bytes 9223372036854775807 (limite 16777216)"},
        {"dy_png_bomb.zpl", "~DY: campo de 100000 x 100000 pontos"},
        {"pq_huge.zpl", "^PQ: quantidade 99999999 (limite 10000)"},
        {"position_overflow.zpl", "^LH: x 2147483647 (limite 32000)"},
        {"font_huge.zpl", "^FD: campo de"},
        {"block_lines_huge.zpl", "^FB: campo de"},
        {"by_module_huge.zpl", "^BY: largura do módulo em pontos 2147483647 (limite 10)"},
        {"bc_height_huge.zpl", "^BC: campo de"},
        {"bq_magnification.zpl", "^BQ: ampliação 99 (limite 10)"},
        {"bx_module_huge.zpl", "^BX: campo de"},
        {"xg_magnified.zpl", "^XG: campo de 80000 x 10000 pontos"},
        {"labels_many.zpl", "^XA: mais de 500 etiquetas nesta entrada"},
        {"labels_dots.zpl", "^XZ: mais de 50331648 pontos desenhados nesta entrada"},
        {"field_data_long.zpl", "^FD: dados do campo em bytes 5000 (limite 3072)"},
        {"store_full.grf", "~DG: memória da impressora com"},
        {"commands_many.zpl", "mais de 200000 comandos"},
    };
    for (const Case& c : cases) {
        const QByteArray bytes = hostile(c.file);
        ASSERT_FALSE(bytes.isEmpty()) << c.file;
        ZplObjectStore printer;
        printer.storeGraphic(QStringLiteral("R:KEPT.GRF"), QImage(8, 1, QImage::Format_Mono));
        const std::vector<ZplLabelImage> pages = renderZplLabels(bytes, 203, &printer);
        ASSERT_EQ(pages.size(), 1u) << c.file;
        EXPECT_TRUE(pages[0].image.isNull()) << c.file;
        EXPECT_TRUE(pages[0].refusal.startsWith(QStringLiteral("Etiqueta recusada: "))) << c.file;
        EXPECT_TRUE(pages[0].refusal.contains(QString::fromUtf8(c.refusal)))
            << c.file << ": " << qPrintable(pages[0].refusal);
        EXPECT_EQ(printer.names(), QStringList{QStringLiteral("KEPT.GRF")}) << c.file;
    }
}

// Inputs a printer takes: data past a graphic's declared size is ignored
// (endless repeats, a zlib bomb), short data is padded, broken payloads are
// listed as not drawn, the rest of the label still draws.
TEST_F(ZplHostile, OversizedOrBrokenPayloadsDrawWithinTheDeclaredSize)
{
    struct Case {
        const char* file;
        int ink;              // dots of ink on the page (-1: some)
        const char* problem;  // listed as not drawn (empty: none)
    };
    const Case cases[] = {
        {"hex_endless_repeat.zpl", 80 * 10, ""},  // ten rows of ten bytes, all ones
        {"hex_fill_rows.grf", 80 * 100, ""},      // '!' fills the hundred rows of the graphic
        {"z64_bomb.zpl", 80 * 10, ""},            // 64 MB inflated no further than its 100 bytes
        {"z64_bad_crc.zpl", 80 * 10, ""},         // the CRC is not checked; the data is bounded
        {"z64_truncated.zpl", 0, "^GF não desenhado: dados Z64 inválidos"},
        {"b64_garbage.zpl", 0, "^GF não desenhado: dados base64 inválidos"},
        {"gfb_truncated.zpl", 80, "Etiqueta sem ^XZ no fim"},  // ten bytes of a thousand given
        {"font_code_cut.zpl", -1, "Etiqueta sem ^XZ no fim"},
        // The most each limit lets through draws whole.
        {"limit_page.zpl", 2560 * 4096, ""},                  // the largest page, a box of the largest field
        {"limit_graphic.zpl", 2560 * 4096, ""},               // the largest graphic, all ink
        {"limit_recall_magnified.zpl", 2048 * 4096, ""},      // a graphic recalled twice as wide, four times as high
        {"limit_rotated_barcode.zpl", -1, ""},                // a field near the limit, turned
        {"limit_rotated_text.zpl", -1, ""},
        {"limit_many_fields.zpl", -1, ""},                    // four such fields waiting for ^XZ
    };
    for (const Case& c : cases) {
        const QByteArray bytes = hostile(c.file);
        ASSERT_FALSE(bytes.isEmpty()) << c.file;
        const ZplLabelImage r = renderZpl(bytes, 203);
        EXPECT_TRUE(r.refusal.isEmpty()) << c.file << ": " << qPrintable(r.refusal);
        ASSERT_FALSE(r.image.isNull()) << c.file;
        if (c.ink >= 0) {
            EXPECT_EQ(inkDots(r.image), c.ink) << c.file;
        } else {
            EXPECT_GT(inkDots(r.image), 0) << c.file;
        }
        const QString problems = r.problems.join(QStringLiteral("; "));
        if (*c.problem) {
            EXPECT_TRUE(r.problems.contains(QString::fromUtf8(c.problem))) << c.file << ": " << qPrintable(problems);
        } else {
            EXPECT_TRUE(r.problems.isEmpty()) << c.file << ": " << qPrintable(problems);
        }
    }
}

TEST_F(ZplHostile, InputPastTheByteLimitIsRefusedWhole)
{
    QByteArray bytes = "^XA^FO10,10^GB100,100,100^FS^XZ";
    bytes.append(QByteArray(zpl::limits::kInputBytes, ' '));
    const ZplLabelImage r = renderZpl(bytes, 203);
    EXPECT_TRUE(r.image.isNull());
    EXPECT_EQ(r.refusal, QStringLiteral("Etiqueta recusada: entrada de %1 bytes (limite %2 bytes)")
                             .arg(bytes.size()).arg(zpl::limits::kInputBytes));
}

// The decoder alone, as the GRF send window and the tests call it: sizes
// past the limits throw before anything is allocated; run repeats stop at
// the declared size however large their counts.
TEST_F(ZplHostile, GraphicDecoderRefusesSizesBeforeAllocating)
{
    QString problem;
    EXPECT_THROW(zpl::decodeGraphicData("FF", 'A', 1, 268435456, &problem), zpl::ZplLimitError);
    EXPECT_THROW(zpl::decodeGraphicData("FF", 'B', 9223372036854775807LL, 1, &problem), zpl::ZplLimitError);
    EXPECT_EQ(zpl::expandCompressedHex(QByteArray(100000, 'z') + "F", 2, 8), QByteArray("FFFFFFFF"));
    EXPECT_EQ(zpl::expandCompressedHex(QByteArray(100000, ':'), 1, 6), QByteArray("000000"));
    EXPECT_TRUE(zpl::decodeGraphicData("FF", 'A', -1, 1, &problem).isNull());
    EXPECT_EQ(problem, QStringLiteral("tamanho do gráfico inválido"));
}
