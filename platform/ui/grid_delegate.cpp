/*
 * Builds, fills and reads back cell editors according to the column's editor kind. Check-box cells
 * get no editor widget: they are drawn and toggled here. createEditor makes the widget, and
 * setEditorData loads it from the cell's EditRole or DisplayRole. setModelData writes back only a
 * value that differs from what the cell already holds. Lookup combos may commit while still open:
 * their found and activated signals commit inside the writing flag, and setEditorData then leaves
 * the typed text alone. Button edits move the view's focused row to the cell's row before their
 * handler runs, then reload what it wrote.
 */
#include "platform/ui/grid_delegate.h"

#include "platform/data/client_dataset.h"
#include "platform/data/data_source.h"
#include "platform/ui/application.h"
#include "platform/ui/grid_column.h"
#include "platform/ui/grid_view.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QValidator>

namespace arven::ui {

namespace {

// Typed letters go in upper case, the cursor where it was.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Every input is accepted. Only its letter case changes, so nothing typed is ever refused.
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

}  // namespace

LookupComboEditor::LookupComboEditor(GridColumn* column, QWidget* parent) : QComboBox(parent), column_(column)
{
    setEditable(true);  // text may be typed to find an entry
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);  // finding is ours: by the start of the shown text
    // The search runs once the key is fully handled (see keyPressEvent).
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) { edited_ = text; });
    // Items are loaded once at creation. showPopup reloads them only when the column has a
    // drop-down handler.
    fill();
}

void LookupComboEditor::fill()
{
    // The current entry's key is kept so that a refill reselects the same entry. If that key is no
    // longer listed, findData gives -1 and no entry is selected.
    const QVariant keep = currentData();
    clear();
    data::DataSource* src = column_->ListSource();
    data::ClientDataSet* list = src ? src->dataSet() : nullptr;
    // With no source, no dataset, an inactive dataset or a missing field, the combo stays empty.
    if (!list || !list->active())
        return;
    data::DataSetField* key = list->findField(column_->KeyField());
    data::DataSetField* shown = list->findField(column_->ListField());
    if (!key || !shown)
        return;
    const int n = list->recordCount();
    // Each dataset row becomes one item, in row order: the list field's shown text is the item
    // text, and the key field's value is the item data.
    for (int r = 0; r < n; ++r)
        addItem(list->displayTextAt(r, shown->index()), list->valueAt(r, key->index()));
    if (keep.isValid())
        setCurrentIndex(findData(keep));
}

void LookupComboEditor::showPopup()
{
    // Without a drop-down handler, the list shows the items loaded at creation. With one, the
    // handler may refresh the list source, so the items are rebuilt after it.
    if (column_->OnDropDown) {
        GridColumn* c = column_;
        invoke([c] { c->OnDropDown(*c); });
        fill();
    }
    QComboBox::showPopup();
}

int LookupComboEditor::findPrefix(const QString& text) const
{
    // Empty text finds nothing rather than the first entry.
    if (text.isEmpty())
        return -1;
    // Linear scan in item order. With items "Bolt" and "Box", the text "bo" gives 0, the first of
    // them.
    for (int k = 0; k < count(); ++k) {
        if (itemText(k).startsWith(text, Qt::CaseInsensitive))
            return k;
    }
    return -1;
}

int LookupComboEditor::chosenIndex() const
{
    const QString text = currentText();
    // An exact, case-sensitive match wins over a prefix. With items "Abc" and "Ab", the text "Ab"
    // gives item 1, although item 0 starts with it.
    const int exact = findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    return exact >= 0 ? exact : findPrefix(text);
}

void LookupComboEditor::keyPressEvent(QKeyEvent* event)
{
    // edited_ is cleared first so that only a textEdited raised by this very key sets it. Keys
    // that change no text, such as arrows or Enter, run no search.
    edited_.reset();
    QComboBox::keyPressEvent(event);
    if (edited_) {
        const QString text = *edited_;
        edited_.reset();
        // The search runs after the base class has handled the key, so the text typed() sets is
        // not overwritten by that handling.
        typed(text);
    }
}

void LookupComboEditor::typed(const QString& text)
{
    // Erasing keeps what is left as typed; a new letter completes the rest.
    const bool erasing = text.size() < typed_.size();
    // typed_ keeps the previous text only to tell erasing from adding. Lengths are compared, so
    // replacing one letter by another counts as adding.
    typed_ = text;
    const int i = findPrefix(text);
    // Text that starts no entry leaves the edit and the choice as the base class left them, and no
    // found signal is sent.
    if (i < 0)
        return;
    if (i != currentIndex())
        setCurrentIndex(i);
    QLineEdit* edit = lineEdit();
    if (erasing) {
        // Only what is left is put back, so the next Backspace removes a typed letter and not a
        // selected completion.
        edit->setText(text);
    } else {
        const QString full = itemText(i);
        edit->setText(full);
        // The completed part is selected so the next letter replaces it. Typing "bo" against
        // "Bolt" shows "Bolt" with 2 characters selected from position 2.
        edit->setSelection(static_cast<int>(text.size()), static_cast<int>(full.size() - text.size()));
    }
    // found is sent for every text that names an entry, even when that entry was already the
    // choice.
    emit found(i);
}

ButtonEditEditor::ButtonEditEditor(GridColumn* column, QWidget* parent) : QLineEdit(parent), column_(column)
{
    // The button is a trailing action inside the line edit, and its triggered signal is forwarded
    // as buttonClicked.
    button_ = addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    button_->setObjectName(QStringLiteral("button"));
    connect(button_, &QAction::triggered, this, &ButtonEditEditor::buttonClicked);
    // A read-only edit blocks typing only. The button action and the click key stay connected.
    setReadOnly(!column->TextEditable);
    if (column->UpperCase)
        setValidator(new UpperCaseValidator(this));
}

void ButtonEditEditor::clickButton()
{
    button_->trigger();
}

void ButtonEditEditor::keyPressEvent(QKeyEvent* event)
{
    // The key is compared as a whole combination, modifiers included. An empty ClickKey never
    // matches, so every key then goes to the line edit.
    if (!column_->ClickKey.isEmpty() && QKeySequence(event->keyCombination()) == column_->ClickKey) {
        // The key is consumed so the line edit does not also handle it.
        event->accept();
        clickButton();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

GridDelegate::GridDelegate(GridView* view) : QStyledItemDelegate(view), view_(view) {}

GridColumn* GridDelegate::columnOf(const QModelIndex& index) const
{
    // The index's column is taken as a position in the view's column list.
    return view_->columns().at(index.column());
}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    GridColumn* col = columnOf(index);
    switch (col->Editor()) {
    case ColumnEditor::LookupCombo: {
        auto* combo = new LookupComboEditor(col, parent);
        // Emitting commitData and making connections need a non-const delegate, but createEditor
        // is const.
        auto* self = const_cast<GridDelegate*>(this);
        // Writes the choice while the cell stays open; the row's redraws on
        // the way leave the editor's text and choice alone.
        auto write = [self, combo] {
            // The writing flag brackets commitData. If the commit reloads this editor,
            // setEditorData sees writing() and keeps the typed text and its selection.
            combo->setWriting(true);
            emit self->commitData(combo);
            combo->setWriting(false);
        };
        // found fires while typing, so with ImmediatePost each match is written at once, not only
        // when the cell is left.
        connect(combo, &LookupComboEditor::found, self, [write, col] {
            if (col->ImmediatePost)
                write();
        });
        connect(combo, &QComboBox::activated, self, [write, col] {
            // A close-up handler may post the row: the choice is in the
            // field before it runs, as a post takes the editor's value.
            if (col->ImmediatePost || col->OnCloseUp)
                write();
            if (col->OnCloseUp)
                invoke([col] { col->OnCloseUp(*col); });
        });
        return combo;
    }
    case ColumnEditor::ComboBox: {
        // A plain combo over the fixed items. setModelData stores the chosen text, not its
        // position.
        auto* combo = new QComboBox(parent);
        combo->addItems(col->Items());
        return combo;
    }
    case ColumnEditor::ButtonEdit: {
        auto* edit = new ButtonEditEditor(col, parent);
        auto* self = const_cast<GridDelegate*>(this);
        // The persistent index follows its row while the editor is open and becomes invalid if the
        // row goes away.
        const QPersistentModelIndex at(index);
        connect(edit, &ButtonEditEditor::buttonClicked, self, [self, edit, col, at] {
            if (!col->OnButtonClick)
                return;
            // The handler reads the dataset's current row, so the focused row is moved to the
            // cell's row first. An invalid index leaves the focused row where it is.
            if (at.isValid() && self->view_->FocusedRowIndex() != at.row())
                self->view_->setFocusedRowIndex(at.row());
            // The handler may close and delete the editor. The guarded pointer is then null, and
            // the reload is skipped.
            QPointer<ButtonEditEditor> alive(edit);
            invoke([col] { col->OnButtonClick(*col); });
            // Show what the handler wrote, so leaving the cell keeps it.
            if (alive && at.isValid())
                self->setEditorData(edit, at);
        });
        return edit;
    }
    case ColumnEditor::CheckBox:
        // Check boxes change through editorEvent, never through an editor widget.
        return nullptr;
    case ColumnEditor::Text:
        break;
    }
    // Text columns use the default editor for the cell's value. Only a line edit gets the
    // upper-case validator.
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto* edit = qobject_cast<QLineEdit*>(editor); edit && col->UpperCase)
        edit->setValidator(new UpperCaseValidator(edit));
    return editor;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    GridColumn* col = columnOf(index);
    // Lookup and combo editors are matched against the stored value, not its shown text.
    const QVariant v = index.data(Qt::EditRole);
    if (col->Editor() == ColumnEditor::LookupCombo) {
        auto* combo = static_cast<LookupComboEditor*>(editor);
        int i = -1;
        for (int k = 0; k < combo->count(); ++k) {
            // Keys are compared by their valueToString text rather than as variants. With no
            // match, i stays -1.
            if (data::valueToString(combo->itemData(k)) == data::valueToString(v)) {
                i = k;
                break;
            }
        }
        // A value written while the cell is open (an immediate write) is
        // already the choice: the text being typed stays as it is.
        if (combo->writing() || (i >= 0 && i == combo->currentIndex()))
            return;
        // An index of -1 clears the choice when the stored key is not in the list.
        combo->setCurrentIndex(i);
        combo->lineEdit()->selectAll();  // the first letter typed starts a new search
        return;
    }
    if (col->Editor() == ColumnEditor::ComboBox) {
        auto* combo = static_cast<QComboBox*>(editor);
        // findText gives -1 for a value that is not among the items, which leaves no item
        // selected.
        combo->setCurrentIndex(combo->findText(data::valueToString(v)));
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        // Line edits, button edits included, start from the shown text. setModelData compares
        // against that same text.
        edit->setText(index.data(Qt::DisplayRole).toString());
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    GridColumn* col = columnOf(index);
    if (col->Editor() == ColumnEditor::LookupCombo) {
        auto* combo = static_cast<LookupComboEditor*>(editor);
        // Typed text that names no entry changes nothing.
        const int i = combo->chosenIndex();
        if (i < 0)
            return;
        const QVariant key = combo->itemData(i);
        // Only a different key is written, so leaving the cell unchanged triggers no validation
        // and no change handler.
        if (data::valueToString(key) != data::valueToString(index.data(Qt::EditRole)))
            model->setData(index, key, Qt::EditRole);
        return;
    }
    if (col->Editor() == ColumnEditor::ComboBox) {
        const QString text = static_cast<QComboBox*>(editor)->currentText();
        // The same rule applies here: the text is written only when it differs from what the cell
        // shows.
        if (text != index.data(Qt::DisplayRole).toString())
            model->setData(index, text, Qt::EditRole);
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        // The comparison is with the shown text, so a formatted value is written back only when
        // the operator changed that text.
        if (edit->text() != index.data(Qt::DisplayRole).toString())
            model->setData(index, edit->text(), Qt::EditRole);
        return;
    }
    // Default editors that are not line edits, such as one made for a date or number value, use
    // the base class.
    QStyledItemDelegate::setModelData(editor, model, index);
}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (columnOf(index)->Editor() != ColumnEditor::CheckBox) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // Background and selection as any cell, then the box in the middle.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // The check indicator and the text are removed from the item drawing, so only the hand-drawn
    // centred box appears.
    opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    opt.text.clear();
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    QStyleOptionButton box;
    const int side = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, opt.widget);
    // The box is centred in the cell. A 13-pixel indicator in a cell centred at (50, 10) spans x
    // 44 to 56 and y 4 to 16.
    box.rect = QRect(option.rect.center().x() - side / 2, option.rect.center().y() - side / 2, side, side);
    box.state = QStyle::State_Enabled |
                (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, opt.widget);
}

bool GridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                               const QModelIndex& index)
{
    if (columnOf(index)->Editor() != ColumnEditor::CheckBox)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    // Cells the model does not flag as user-checkable report every event unhandled.
    if (!(model->flags(index) & Qt::ItemIsUserCheckable))
        return false;
    const bool click = event->type() == QEvent::MouseButtonRelease &&
                       static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    const bool key = event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
    // A double click is reported as handled so that the view opens no editor.
    if (!click && !key)
        return event->type() == QEvent::MouseButtonDblClick;  // no editor for a check box
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    // The cell toggles from its current state. The model maps Checked and Unchecked to the
    // column's stored values.
    return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

}  // namespace arven::ui
