// The label preview window: pages in order, the list under each picture,
// the buttons at the ends, and the modal entry point a window button calls.
#include "labels/label_preview_window.h"
#include "zpl/zpl_object_store.h"

#include "platform/ui/testing.h"
#include "tests/ui/ui_test_support.h"

#include <QLabel>
#include <QListWidget>

using namespace arven;
using namespace arven::labels;

namespace {

QStringList items(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

class LabelPreviewWindowTest : public ui::testing::WindowTest {};

}  // namespace

TEST_F(LabelPreviewWindowTest, ShowsLabelsPageByPageWithWhatItCouldNotDraw)
{
    ZplObjectStore printer;
    renderZplLabels("~DGR:SELO.GRF,2,1,FFFF", 203, &printer);
    LabelPreviewWindow w;
    w.initialize();
    // The second text holds two formats: two pages.
    w.setLabels({"^XA^PW400^LL200^FO10,10^XGR:SELO.GRF,1,1^FS^XZ\r\n",
                 "^XA^FO10,10^A0N,30,30^FDUM^FS^XY9^XZ^XA^FO0,0^XGR:OUTRO.GRF^FS^XZ"},
                300, &printer);
    ASSERT_EQ(w.pageCount(), 3);
    EXPECT_EQ(w.lblPagina->text(), QStringLiteral("Etiqueta 1 de 3 (300 dpi)"));
    EXPECT_EQ(items(w.lstComandos), QStringList{QStringLiteral("Todos os comandos reconhecidos.")});
    EXPECT_FALSE(w.btnAnterior->isEnabled());
    // At real size a 400-dot label of a 300 dpi printer is 128 screen pixels wide.
    EXPECT_EQ(w.imgEtiqueta->pixmap().width(), 128);
    w.btnTamanho->Click();
    EXPECT_EQ(w.imgEtiqueta->pixmap().size(), QSize(400, 200));

    w.btnProxima->Click();
    EXPECT_EQ(w.lblPagina->text(), QStringLiteral("Etiqueta 2 de 3 (300 dpi)"));
    EXPECT_EQ(items(w.lstComandos), QStringList{QStringLiteral("Comando desconhecido: ^XY9")});
    w.btnProxima->Click();
    EXPECT_EQ(items(w.lstComandos),
              QStringList{QStringLiteral("Não desenhado: Gráfico R:OUTRO.GRF não está na memória da impressora")});
    EXPECT_FALSE(w.btnProxima->isEnabled());
    EXPECT_TRUE(w.btnAnterior->isEnabled());
    w.btnAnterior->Click();
    EXPECT_EQ(w.currentPage(), 1);

    w.setLabels({}, 203);
    EXPECT_EQ(w.lblPagina->text(), QStringLiteral("Nenhuma etiqueta"));
    EXPECT_FALSE(w.btnProxima->isEnabled());
}

// A field-based layout for a printer of plain text: no picture, its lines
// listed, as the port gets them (the single-byte code page) or UTF-8.
TEST_F(LabelPreviewWindowTest, TextWithoutAnyFormatGetsAPageListingItsLines)
{
    LabelPreviewWindow w;
    w.initialize();
    w.setLabels({"PE\xC7" "A  DIA\r\n\r\nZ\r\n", "^XA^XZ", "P\xC3\x89\r\n"}, 203);
    ASSERT_EQ(w.pageCount(), 3);
    EXPECT_EQ(items(w.lstComandos), (QStringList{QStringLiteral("Não desenhado: texto fora de ^XA...^XZ: PEÇA  DIA"),
                                                 QStringLiteral("Não desenhado: texto fora de ^XA...^XZ: Z")}));
    EXPECT_EQ(w.imgEtiqueta->text(), QStringLiteral("(sem etiqueta: nenhum ^XA ... ^XZ)"));
    w.showPage(2);
    EXPECT_EQ(items(w.lstComandos), QStringList{QStringLiteral("Não desenhado: texto fora de ^XA...^XZ: PÉ")});
}

TEST_F(LabelPreviewWindowTest, ShowLabelPreviewRunsTheWindowModally)
{
    ui::testing::ModalHooks hooks(ui::testing::gtestReporter());
    int pages = 0;
    QString first;
    hooks.on<LabelPreviewWindow>([&](LabelPreviewWindow& w) {
        pages = w.pageCount();
        first = w.lblPagina->text();
        w.B_Sair->Click();
    });
    showLabelPreview({"^XA^FO1,1^GB5,5,5^FS^XZ", "^XA^XZ"}, 600, nullptr, nullptr);
    EXPECT_EQ(hooks.runs(), 1);
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(first, QStringLiteral("Etiqueta 1 de 2 (600 dpi)"));
}

// Bytes the renderer refuses get their page, showing the refusal in place
// of the picture; the labels around it still draw.
TEST_F(LabelPreviewWindowTest, ARefusedLabelShowsWhyInPlaceOfThePicture)
{
    LabelPreviewWindow w;
    w.initialize();
    w.setLabels({"^XA^FO10,10^A0N,30,30^FDUM^FS^XZ", "^XA^FO0,0^GFA,1,1,268435456,FF^FS^XZ"}, 203);
    ASSERT_EQ(w.pageCount(), 2);
    EXPECT_FALSE(w.imgEtiqueta->pixmap().isNull());
    w.btnProxima->Click();
    const QString refusal = QStringLiteral("Etiqueta recusada: ^GF: 268435456 bytes por linha (limite 4000)");
    EXPECT_TRUE(w.page(1).image.isNull());
    EXPECT_EQ(w.imgEtiqueta->text(), refusal);
    EXPECT_TRUE(w.imgEtiqueta->pixmap().isNull());
    EXPECT_EQ(items(w.lstComandos), QStringList{refusal});
}
