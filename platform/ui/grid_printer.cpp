/*
 * Prints a grid view as a plain table report. Preview opens a non-blocking print preview, and each
 * repaint request from it calls render. render draws the optional title, a shaded caption row and
 * the view's rows as shown, and repeats the caption row at the top of every new page. Column
 * widths and alignments come from the grid's visible columns in header order, scaled to the page
 * width. The grid is held through a QPointer, so a destroyed grid counts as no link and both
 * methods then do nothing.
 */
#include "platform/ui/grid_printer.h"

#include "platform/ui/grid_view.h"

#include <QHeaderView>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace arven::ui {

GridPrinter::GridPrinter(QObject* owner, const QString& name) : QObject(owner)
{
    setObjectName(name);
}

QPrintPreviewDialog* GridPrinter::Preview()
{
    // Without a grid there is nothing to preview: no dialog is created and the caller gets null.
    if (!link_)
        return nullptr;
    auto* preview = new QPrintPreviewDialog(link_->window());
    preview->setObjectName(QStringLiteral("PrintPreview"));
    // The dialog deletes itself when closed, so the returned pointer is valid only while it is
    // open.
    preview->setAttribute(Qt::WA_DeleteOnClose);
    preview->setWindowModality(Qt::NonModal);
    // The preview asks for pages again when its page settings change, and each request redraws the
    // whole report from the grid's current rows.
    connect(preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) { render(p); });
    preview->showMaximized();
    return preview;
}

void GridPrinter::render(QPrinter* printer) const
{
    if (!link_)
        return;
    QPainter painter(printer);
    const QRect page = painter.viewport();
    const QStringList captions = link_->visibleCaptions();
    const std::vector<QStringList> rows = link_->viewRows();
    // Column widths in proportion to the grid's own.
    std::vector<int> widths;
    std::vector<Qt::Alignment> alignments;  // as the grid aligns its cells
    int total = 0;
    const QHeaderView* h = link_->horizontalHeader();
    // Walks visual positions so columns print in the order the operator sees after moving headers;
    // hidden ones are skipped, which keeps widths and alignments parallel to visibleCaptions and
    // viewRows.
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (!link_->isColumnHidden(c)) {
            // A zero width is raised to 1 so every visible column keeps a share of the page.
            widths.push_back(std::max(1, link_->columnWidth(c)));
            alignments.push_back(link_->columns().at(c)->Alignment());
            total += widths.back();
        }
    }
    QFont font = painter.font();
    font.setPointSize(9);
    painter.setFont(font);
    // The same six units of padding the grid adds to its own rows.
    const int lineHeight = painter.fontMetrics().height() + 6;
    int y = page.top();
    auto drawRow = [&](const QStringList& cells, bool header) {
        int x = page.left();
        for (size_t i = 0; i < widths.size() && i < static_cast<size_t>(cells.size()); ++i) {
            // Each cell gets its share of the page width: grid widths 100 and 300 on an 800-wide
            // page give 200 and 600. Integer division can leave a few units unused at the right
            // edge.
            const int w = total > 0 ? widths[i] * page.width() / total : 0;
            const QRect cell(x, y, w, lineHeight);
            if (header)
                painter.fillRect(cell, QColor(0xE0, 0xE0, 0xE0));
            painter.drawRect(cell);
            painter.drawText(cell.adjusted(3, 0, -3, 0),
                             (header ? Qt::Alignment(Qt::AlignCenter) : alignments[i]), cells[i]);
            x += w;
        }
        y += lineHeight;
    };
    if (!ReportTitle.isEmpty()) {
        painter.drawText(QRect(page.left(), y, page.width(), lineHeight), Qt::AlignCenter, ReportTitle);
        y += lineHeight;
    }
    drawRow(captions, true);
    for (const QStringList& row : rows) {
        // A row that would cross the page bottom starts a new page, headed again by the caption
        // row; the title appears only on the first page.
        if (y + lineHeight > page.bottom()) {
            printer->newPage();
            y = page.top();
            drawRow(captions, true);
        }
        drawRow(row, false);
    }
}

}  // namespace arven::ui
