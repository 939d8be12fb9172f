/*
 * Holds one grid column's settings and the editor chosen for it, and turns values into the texts a
 * cell shows and typed texts back into values. Every setter stores its value and then tells the
 * owning view through columnChanged. Alignment asks the view's model for the column's field so
 * that numbers are right-aligned. Lookup-combo texts come from the list dataset behind the
 * column's data source.
 */
#include "platform/ui/grid_column.h"

#include "platform/data/client_dataset.h"
#include "platform/data/data_source.h"
#include "platform/data/errors.h"
#include "platform/ui/grid_model.h"
#include "platform/ui/grid_view.h"

#include <algorithm>

namespace arven::ui {

// The view becomes the parent and so owns the column; the object name lets a window and its dump
// find it.
GridColumn::GridColumn(GridView* view, const QString& name, const QString& fieldName, const QString& caption,
                       int width)
    : QObject(view), view_(view), fieldName_(fieldName), caption_(caption), width_(width)
{
    setObjectName(name);
}

void GridColumn::changed()
{
    // Called by each setter, even when the value is unchanged.
    view_->columnChanged(this);
}

void GridColumn::setFieldName(const QString& f)
{
    fieldName_ = f;
    changed();
}

void GridColumn::setCaption(const QString& c)
{
    caption_ = c;
    changed();
}

void GridColumn::setWidth(int w)
{
    width_ = w;
    changed();
}

void GridColumn::setVisible(bool v)
{
    visible_ = v;
    changed();
}

void GridColumn::setHeaderAlignment(Qt::Alignment a)
{
    headerAlignment_ = a;
    changed();
}

void GridColumn::setAlignment(Qt::Alignment a)
{
    alignment_ = a;
    alignmentSet_ = true;
    changed();
}

Qt::Alignment GridColumn::Alignment() const
{
    // Once set, an explicit alignment wins; nothing here clears alignmentSet_.
    if (alignmentSet_)
        return alignment_;
    if (editor_ == ColumnEditor::CheckBox)
        return Qt::AlignCenter;
    // Lookups and combo boxes show text whatever they store.
    if (editor_ == ColumnEditor::Text || editor_ == ColumnEditor::ButtonEdit) {
        // The model knows fields by column position, so the column's index in the view's list is
        // found first. A column missing from the list gets left alignment.
        const auto& cols = view_->columns();
        const auto it = std::find(cols.begin(), cols.end(), this);
        const data::DataSetField* f =
            it == cols.end() ? nullptr : view_->gridModel()->fieldOf(static_cast<int>(it - cols.begin()));
        if (f && data::isNumericType(f->dataType()))
            return Qt::AlignRight | Qt::AlignVCenter;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

void GridColumn::setCheckBox(const QVariant& checkedValue, const QVariant& uncheckedValue)
{
    editor_ = ColumnEditor::CheckBox;
    checked_ = checkedValue;
    unchecked_ = uncheckedValue;
    changed();
}

void GridColumn::setLookupCombo(data::DataSource* listSource, const QString& keyField, const QString& listField)
{
    editor_ = ColumnEditor::LookupCombo;
    listSource_ = listSource;
    keyField_ = keyField;
    listField_ = listField;
    changed();
}

void GridColumn::setComboBox(const QStringList& items)
{
    editor_ = ColumnEditor::ComboBox;
    items_ = items;
    changed();
}

void GridColumn::setButtonEdit()
{
    editor_ = ColumnEditor::ButtonEdit;
    changed();
}

QString GridColumn::displayText(const QVariant& value, const QString& fieldText) const
{
    switch (editor_) {
    case ColumnEditor::CheckBox:
        if (data::isNull(value))
            return QStringLiteral("[ ]");
        // Both sides are compared as text. With checked value 'S', a value 'S' shows [x], while
        // 'N' or any other value shows [ ].
        return data::valueToString(value) == data::valueToString(checked_) ? QStringLiteral("[x]")
                                                                           : QStringLiteral("[ ]");
    case ColumnEditor::LookupCombo: {
        if (data::isNull(value)) return {};
        // A list keyed by the very text it shows (DIA numbers, ear tags) only
        // holds the current row's choices; the other rows still show their own.
        const bool keyIsShown = keyField_.compare(listField_, Qt::CaseInsensitive) == 0;
        // With the list missing or closed, a cell still shows its text only when the key is also
        // the shown text.
        if (!listSource_ || !listSource_->dataSet() || !listSource_->dataSet()->active())
            return keyIsShown ? fieldText : QString();
        const QVariant shown = listSource_->dataSet()->lookup(keyField_, value, listField_);
        if (data::isNull(shown) && keyIsShown) return fieldText;
        return data::valueToString(shown);
    }
    default:
        // Text, button-edit and combo-box columns show the field's own text.
        return fieldText;
    }
}

QVariant GridColumn::valueForText(const QString& text) const
{
    switch (editor_) {
    case ColumnEditor::CheckBox:
        // The checked value is tried first, so it wins if both values have the same text. Any
        // other text is rejected with the field's name.
        if (text == checked_.toString()) return checked_;
        if (text == unchecked_.toString()) return unchecked_;
        throw Exception(QStringLiteral("%1 is checked with \"%2\" and unchecked with \"%3\", not \"%4\"")
                            .arg(fieldName_, checked_.toString(), unchecked_.toString(), text));
    case ColumnEditor::LookupCombo: {
        data::ClientDataSet* list = listSource_ ? listSource_->dataSet() : nullptr;
        if (!list || !list->active()) throw Exception(QStringLiteral("the list of %1 is not open").arg(fieldName_));
        // The shown text first, then the key as typed.
        QVariant key = list->lookup(listField_, text, keyField_);
        if (key.isNull()) {
            bool number = false;
            const double d = text.toDouble(&number);
            // Falls back to the text as a key: '12' is looked up as the number 12.0 and 'A1' as
            // text. The list's own key value is returned.
            key = list->lookup(keyField_, number ? QVariant(d) : QVariant(text), keyField_);
        }
        if (key.isNull()) throw Exception(QStringLiteral("the list of %1 has no \"%2\"").arg(fieldName_, text));
        return key;
    }
    case ColumnEditor::ComboBox:
        // The match is exact and case-sensitive; the error lists the offered items.
        if (!items_.contains(text))
            throw Exception(QStringLiteral("%1 offers %2, not \"%3\"").arg(fieldName_, items_.join(QStringLiteral(", ")), text));
        return text;
    case ColumnEditor::Text:
    case ColumnEditor::ButtonEdit:
        break;
    }
    // Text and button-edit columns store what was typed.
    return text;
}

}  // namespace arven::ui
