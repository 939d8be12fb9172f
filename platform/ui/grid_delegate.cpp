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

namespace arven::ui {

LookupComboEditor::LookupComboEditor(GridColumn* column, QWidget* parent) : QComboBox(parent), column_(column)
{
    setEditable(true);  // text may be typed to find an entry
    setInsertPolicy(QComboBox::NoInsert);
    fill();
}

void LookupComboEditor::fill()
{
    const QVariant keep = currentData();
    clear();
    data::DataSource* src = column_->ListSource();
    data::ClientDataSet* list = src ? src->dataSet() : nullptr;
    if (!list || !list->active())
        return;
    data::DataSetField* key = list->findField(column_->KeyField());
    data::DataSetField* shown = list->findField(column_->ListField());
    if (!key || !shown)
        return;
    const int n = list->recordCount();
    for (int r = 0; r < n; ++r)
        addItem(list->displayTextAt(r, shown->index()), list->valueAt(r, key->index()));
    if (keep.isValid())
        setCurrentIndex(findData(keep));
}

void LookupComboEditor::showPopup()
{
    if (column_->OnDropDown) {
        GridColumn* c = column_;
        invoke([c] { c->OnDropDown(*c); });
        fill();
    }
    QComboBox::showPopup();
}

GridDelegate::GridDelegate(GridView* view) : QStyledItemDelegate(view), view_(view) {}

GridColumn* GridDelegate::columnOf(const QModelIndex& index) const
{
    return view_->columns().at(index.column());
}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    GridColumn* col = columnOf(index);
    switch (col->Editor()) {
    case ColumnEditor::LookupCombo: {
        auto* combo = new LookupComboEditor(col, parent);
        auto* self = const_cast<GridDelegate*>(this);
        connect(combo, &QComboBox::activated, self, [self, combo, col] {
            if (col->ImmediatePost)
                emit self->commitData(combo);
            if (col->OnCloseUp)
                invoke([col] { col->OnCloseUp(*col); });
        });
        return combo;
    }
    case ColumnEditor::ComboBox: {
        auto* combo = new QComboBox(parent);
        combo->addItems(col->Items());
        return combo;
    }
    case ColumnEditor::ButtonEdit: {
        auto* edit = new QLineEdit(parent);
        QAction* button = edit->addAction(QApplication::style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                          QLineEdit::TrailingPosition);
        button->setObjectName(QStringLiteral("button"));
        connect(button, &QAction::triggered, edit, [col] {
            if (col->OnButtonClick)
                invoke([col] { col->OnButtonClick(*col); });
        });
        return edit;
    }
    case ColumnEditor::CheckBox:
        return nullptr;
    case ColumnEditor::Text:
        break;
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    GridColumn* col = columnOf(index);
    const QVariant v = index.data(Qt::EditRole);
    if (col->Editor() == ColumnEditor::LookupCombo) {
        auto* combo = static_cast<LookupComboEditor*>(editor);
        int i = -1;
        for (int k = 0; k < combo->count(); ++k) {
            if (data::valueToString(combo->itemData(k)) == data::valueToString(v)) {
                i = k;
                break;
            }
        }
        combo->setCurrentIndex(i);
        return;
    }
    if (col->Editor() == ColumnEditor::ComboBox) {
        auto* combo = static_cast<QComboBox*>(editor);
        combo->setCurrentIndex(combo->findText(data::valueToString(v)));
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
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
        const int i = combo->findText(combo->currentText());
        if (i < 0)
            return;
        const QVariant key = combo->itemData(i);
        if (data::valueToString(key) != data::valueToString(index.data(Qt::EditRole)))
            model->setData(index, key, Qt::EditRole);
        return;
    }
    if (col->Editor() == ColumnEditor::ComboBox) {
        const QString text = static_cast<QComboBox*>(editor)->currentText();
        if (text != index.data(Qt::DisplayRole).toString())
            model->setData(index, text, Qt::EditRole);
        return;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        if (edit->text() != index.data(Qt::DisplayRole).toString())
            model->setData(index, edit->text(), Qt::EditRole);
        return;
    }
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
    opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    opt.text.clear();
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    QStyleOptionButton box;
    const int side = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, opt.widget);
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
    if (!(model->flags(index) & Qt::ItemIsUserCheckable))
        return false;
    const bool click = event->type() == QEvent::MouseButtonRelease &&
                       static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    const bool key = event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
    if (!click && !key)
        return event->type() == QEvent::MouseButtonDblClick;  // no editor for a check box
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

}  // namespace arven::ui
