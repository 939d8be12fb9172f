// The label preview window: rendered labels, page by page.
#include "labels/label_preview_window.h"

#include "zpl/zpl_object_store.h"
#include "platform/os/codepage.h"

#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QScrollArea>
#include <QStringDecoder>
#include <QVBoxLayout>
#include <memory>

namespace arven::labels {

namespace {
// A screen shows about 96 pixels an inch: a label at its real size.
constexpr double kScreenDpi = 96.0;

// A line as the port got it: UTF-8, or the single-byte code page of the
// field-based layouts and of TSPRN.
QString lineText(const QByteArray& bytes)
{
    // A decoder error means the bytes are not valid UTF-8, and the whole line is then read as
    // Windows-1252. For example, a lone 0xE9 byte, invalid in UTF-8, becomes é.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    return utf8.hasError() ? os::fromWindows1252(bytes) : text;
}
}  // namespace

LabelPreviewWindow::LabelPreviewWindow(QWidget* owner) : TCF_Single_Form7(owner)
{
    setObjectName(QStringLiteral("F_VisualizarEtiquetas"));
    setCaption(QStringLiteral("Visualizar Etiquetas"));
    resize(560, 760);

    btnAnterior = addToolButton(QStringLiteral("btnAnterior"), QStringLiteral("&Anterior"),
                                QStringLiteral("Etiqueta anterior"));
    // Out-of-range indexes from these buttons are clamped by showPage.
    btnAnterior->OnClick = [this] { showPage(current_ - 1); };
    btnProxima = addToolButton(QStringLiteral("btnProxima"), QStringLiteral("&Próxima"),
                               QStringLiteral("Próxima etiqueta"));
    btnProxima->OnClick = [this] { showPage(current_ + 1); };
    btnTamanho = addToolButton(QStringLiteral("btnTamanho"), QStringLiteral("&Pontos"),
                               QStringLiteral("Alterna entre os pontos da impressora e o tamanho real"));
    // Switches between one screen pixel per printer dot and real size. The caption names the mode
    // a click switches to.
    btnTamanho->OnClick = [this] {
        printerDots_ = !printerDots_;
        btnTamanho->setCaption(printerDots_ ? QStringLiteral("&Tamanho real") : QStringLiteral("&Pontos"));
        refreshPicture();
    };

    lblPagina = new QLabel(this);
    lblPagina->setObjectName(QStringLiteral("lblPagina"));
    clientLayout()->addWidget(lblPagina);

    scrEtiqueta = new QScrollArea(this);
    scrEtiqueta->setObjectName(QStringLiteral("scrEtiqueta"));
    scrEtiqueta->setAlignment(Qt::AlignCenter);
    scrEtiqueta->setBackgroundRole(QPalette::Dark);
    imgEtiqueta = new QLabel;
    imgEtiqueta->setObjectName(QStringLiteral("imgEtiqueta"));
    scrEtiqueta->setWidget(imgEtiqueta);
    clientLayout()->addWidget(scrEtiqueta, 1);

    lstComandos = new QListWidget(this);
    lstComandos->setObjectName(QStringLiteral("lstComandos"));
    lstComandos->setMaximumHeight(110);
    clientLayout()->addWidget(lstComandos);
    // Starts in the empty state: no pages, both buttons disabled, and "Nenhuma etiqueta" shown.
    showPage(-1);
}

void LabelPreviewWindow::setLabels(const QList<QByteArray>& labels, int dpi, ZplObjectStore* store)
{
    // A dpi of zero or less falls back to 203.
    dpi_ = dpi > 0 ? dpi : 203;
    ZplObjectStore scratch;
    // Without a caller store a local one is used, so graphics stored by one label are seen by
    // later labels in this same call but are dropped afterwards. With a caller store, they persist
    // in it.
    ZplObjectStore& memory = store ? *store : scratch;
    pages_.clear();
    // One input label can yield several pages, and all of them are appended in order.
    for (const QByteArray& label : labels) {
        std::vector<ZplLabelImage> rendered = renderZplLabels(label, dpi_, &memory);
        // Text without any format (a field-based layout for another kind of
        // printer) still gets its page: no picture, its lines listed.
        if (rendered.empty() && !label.trimmed().isEmpty()) {
            ZplLabelImage text;
            for (const QByteArray& line : label.split('\n'))
                if (!line.trimmed().isEmpty())
                    text.problems << QStringLiteral("texto fora de ^XA...^XZ: ") + lineText(line.trimmed());
            rendered.push_back(std::move(text));
        }
        for (ZplLabelImage& p : rendered) pages_.push_back(std::move(p));
    }
    showPage(pages_.empty() ? -1 : 0);
}

void LabelPreviewWindow::showPage(int index)
{
    if (pages_.empty()) {
        current_ = -1;
    } else {
        // Clamps to the valid range: with 3 pages, index 5 shows the last page (index 2) and -1
        // shows the first (index 0).
        current_ = std::clamp(index, 0, pageCount() - 1);
    }
    btnAnterior->setEnabled(current_ > 0);
    btnProxima->setEnabled(current_ >= 0 && current_ + 1 < pageCount());
    lstComandos->clear();
    if (current_ < 0) {
        lblPagina->setText(QStringLiteral("Nenhuma etiqueta"));
        imgEtiqueta->clear();
        return;
    }
    const ZplLabelImage& p = pages_[static_cast<size_t>(current_)];
    lblPagina->setText(QStringLiteral("Etiqueta %1 de %2 (%3 dpi)").arg(current_ + 1).arg(pageCount()).arg(dpi_));
    if (!p.refusal.isEmpty()) lstComandos->addItem(p.refusal);
    for (const QString& c : p.unknownCommands) lstComandos->addItem(QStringLiteral("Comando desconhecido: ") + c);
    for (const QString& c : p.problems) lstComandos->addItem(QStringLiteral("Não desenhado: ") + c);
    // The list is never left empty: when there is nothing to report, it says so.
    if (lstComandos->count() == 0) lstComandos->addItem(QStringLiteral("Todos os comandos reconhecidos."));
    refreshPicture();
}

void LabelPreviewWindow::refreshPicture()
{
    if (current_ < 0) return;
    const QImage& image = pages_[static_cast<size_t>(current_)].image;
    if (image.isNull()) {
        // Refused bytes show why in place of the picture.
        const QString& refusal = pages_[static_cast<size_t>(current_)].refusal;
        imgEtiqueta->setText(refusal.isEmpty() ? QStringLiteral("(sem etiqueta: nenhum ^XA ... ^XZ)") : refusal);
        imgEtiqueta->adjustSize();
        return;
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    if (!printerDots_) {
        // Real size is dots times 96 divided by dpi. For example, 812 dots at 203 dpi give 384
        // pixels, four inches on screen.
        const QSize real(int(image.width() * kScreenDpi / dpi_), int(image.height() * kScreenDpi / dpi_));
        pixmap = pixmap.scaled(real, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    imgEtiqueta->setPixmap(pixmap);
    imgEtiqueta->adjustSize();
}

void showLabelPreview(const QList<QByteArray>& labels, int dpi, ZplObjectStore* store, QWidget* owner)
{
    // The window is deleted once its modal run ends; the caller's store, if given, keeps what the
    // labels stored.
    std::unique_ptr<LabelPreviewWindow> w(new LabelPreviewWindow(owner));
    w->initialize();
    w->setLabels(labels, dpi, store);
    w->ShowModal();
}

}  // namespace arven::labels
