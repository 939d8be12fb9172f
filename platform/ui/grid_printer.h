#pragma once
// Printing of a grid view: a report of the view's visible columns and rows
// as shown, with a print preview that opens maximised and does not block.
#include "platform/ui/grid_view.h"

#include <QObject>
#include <QPointer>

class QPrinter;
class QPrintPreviewDialog;

namespace arven::ui {

class GridPrinter : public QObject {
    Q_OBJECT

public:
    GridPrinter(QObject* owner, const QString& name);

    // The report link: the grid printed; none means nothing to print.
    GridView* CurrentLink() const { return link_; }
    void setCurrentLink(GridView* grid) { link_ = grid; }
    QString ReportTitle;

    // Opens the preview of the current link, maximised and not modal;
    // returns it (null when there is no link).
    QPrintPreviewDialog* Preview();
    // Draws the report on a printer (the preview calls this per request).
    void render(QPrinter* printer) const;

private:
    QPointer<GridView> link_;
};

}  // namespace arven::ui
