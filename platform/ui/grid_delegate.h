#pragma once
// The cell editors of a grid view, by the column's editor kind: text, check
// box (drawn centred, toggled by a click), lookup combo over a list data
// source, combo box with items, and text with a button.
#include <QComboBox>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <optional>

class QAction;

namespace arven::ui {

class GridView;
class GridColumn;

// The drop-down of a lookup column: asks the column's drop-down event first,
// then lists the list data source's rows as they are at that moment.
// Typing finds: the first row whose shown text starts with what was typed
// (any case) becomes the choice, its remaining text shown selected.
class LookupComboEditor : public QComboBox {
    Q_OBJECT

public:
    LookupComboEditor(GridColumn* column, QWidget* parent);
    void fill();
    void showPopup() override;
    // The first row whose shown text starts with `text` (-1: none, or empty).
    int findPrefix(const QString& text) const;
    // The row the edit's text names: exactly, else by its start; -1 if none.
    int chosenIndex() const;
    // Set while the choice is being written to the field.
    bool writing() const { return writing_; }
    void setWriting(bool on) { writing_ = on; }

signals:
    // Typing made row `index` the choice.
    void found(int index);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void typed(const QString& text);

    GridColumn* column_;
    QString typed_;
    std::optional<QString> edited_;
    bool writing_ = false;
};

// The editor of a button-edit column: the text, with the column's button
// at the right; the column's click key presses it too.
class ButtonEditEditor : public QLineEdit {
    Q_OBJECT

public:
    ButtonEditEditor(GridColumn* column, QWidget* parent);
    QAction* button() const { return button_; }
    void clickButton();

signals:
    void buttonClicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    GridColumn* column_;
    QAction* button_;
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
