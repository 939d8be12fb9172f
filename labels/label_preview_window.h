#pragma once
// "Visualizar Etiquetas": labels drawn as the printer would print them,
// page by page, each with the commands the preview does not know (and what
// it could not draw) listed under it. Nothing is printed or recorded.
//
// Controls (object names, for scripts): btnAnterior, btnProxima,
// btnTamanho (printer dots 1:1 or the label's real size on the screen),
// B_Sair, lblPagina ("Etiqueta 2 de 6"), imgEtiqueta (the picture),
// lstComandos (the list under it).
#include "forms/single_form.h"
#include "zpl/zpl_render.h"

#include <QList>
#include <vector>

class QLabel;
class QListWidget;
class QScrollArea;

namespace arven::labels {

class ZplObjectStore;

class LabelPreviewWindow : public TCF_Single_Form7 {
    Q_OBJECT

public:
    explicit LabelPreviewWindow(QWidget* owner = nullptr);

    // Draws `labels` (the bytes each label sends to the printer) at `dpi`;
    // `store` is the printer's memory of graphics (null: an empty one).
    // A label text holding several formats gives several pages; one holding
    // none but some text gives one page without a picture, listing its lines;
    // one the renderer refuses (a size past its limits) gives one page
    // showing the refusal in place of the picture.
    void setLabels(const QList<QByteArray>& labels, int dpi, ZplObjectStore* store = nullptr);

    int pageCount() const { return static_cast<int>(pages_.size()); }
    int currentPage() const { return current_; }  // from 0; -1 with no page
    const ZplLabelImage& page(int index) const { return pages_.at(static_cast<size_t>(index)); }
    void showPage(int index);

    ui::SpeedButton* btnAnterior;
    ui::SpeedButton* btnProxima;
    ui::SpeedButton* btnTamanho;
    QLabel* lblPagina;
    QScrollArea* scrEtiqueta;
    QLabel* imgEtiqueta;
    QListWidget* lstComandos;

private:
    void refreshPicture();

    std::vector<ZplLabelImage> pages_;
    int dpi_ = 203;
    int current_ = -1;
    bool printerDots_ = false;
};

// Shows `labels` modally in a preview window owned by `owner`: the few
// lines a window's "Visualizar" button needs.
void showLabelPreview(const QList<QByteArray>& labels, int dpi, ZplObjectStore* store, QWidget* owner);

}  // namespace arven::labels
