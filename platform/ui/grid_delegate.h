#pragma once
// The cell editors of a grid view, by the column's editor kind: text, check
// box (drawn centred, toggled by a click), lookup combo over a list data
// source, combo box with items, and text with a button.
#include <QComboBox>
#include <QStyledItemDelegate>

namespace arven::ui {

class GridView;
class GridColumn;

// The drop-down of a lookup column: asks the column's drop-down event first,
// then lists the list data source's rows as they are at that moment.
class LookupComboEditor : public QComboBox {
    Q_OBJECT

public:
    LookupComboEditor(GridColumn* column, QWidget* parent);
    void fill();
    void showPopup() override;

private:
    GridColumn* column_;
};

class GridDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit GridDelegate(GridView* view);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    GridColumn* columnOf(const QModelIndex& index) const;
    GridView* view_;
};

}  // namespace arven::ui
