#pragma once
// A column of a grid table view: the field it shows, caption, width,
// visibility, header alignment and its editor. Columns are components of
// their window, found by their old names.
#include <QKeySequence>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace arven::data {
class DataSource;
}

namespace arven::ui {

class GridView;

enum class ColumnEditor {
    Text,         // plain text edit
    CheckBox,     // checked / unchecked values
    LookupCombo,  // a list data source: key field stored, list field shown
    ComboBox,     // fixed items, the text is stored
    ButtonEdit,   // text with a button at the right
};

class GridColumn : public QObject {
    Q_OBJECT

public:
    GridColumn(GridView* view, const QString& name, const QString& fieldName, const QString& caption = {},
               int width = 64);

    GridView& view() const { return *view_; }

    const QString& FieldName() const { return fieldName_; }
    void setFieldName(const QString& f);
    // Caption (the field's display label when empty).
    const QString& Caption() const { return caption_; }
    void setCaption(const QString& c);
    int Width() const { return width_; }
    void setWidth(int w);
    bool Visible() const { return visible_; }
    void setVisible(bool v);
    Qt::Alignment HeaderAlignment() const { return headerAlignment_; }
    void setHeaderAlignment(Qt::Alignment a);
    // The cells' alignment. Until set: numbers right, check boxes centred,
    // everything else (texts, the shown text of lookups) left.
    Qt::Alignment Alignment() const;
    void setAlignment(Qt::Alignment a);
    bool ReadOnly() const { return readOnly_; }
    void setReadOnly(bool r) { readOnly_ = r; }
    bool Sortable() const { return sortable_; }
    void setSortable(bool s) { sortable_ = s; }
    bool Filterable() const { return filterable_; }
    void setFilterable(bool f) { filterable_ = f; }

    ColumnEditor Editor() const { return editor_; }

    // Check box: the values stored for checked and unchecked.
    void setCheckBox(const QVariant& checkedValue, const QVariant& uncheckedValue);
    const QVariant& CheckedValue() const { return checked_; }
    const QVariant& UncheckedValue() const { return unchecked_; }

    // Lookup combo over `listSource`: stores keyField, shows listField.
    void setLookupCombo(data::DataSource* listSource, const QString& keyField, const QString& listField);
    data::DataSource* ListSource() const { return listSource_; }
    const QString& KeyField() const { return keyField_; }
    const QString& ListField() const { return listField_; }
    // Caption of the shown column in the drop-down list.
    QString ListColumnCaption;
    // The choice is written to the field as soon as it is made.
    bool ImmediatePost = false;
    // Runs before the drop-down list opens (lists refresh themselves here).
    std::function<void(GridColumn&)> OnDropDown;
    // Runs when the drop-down list closes after a choice.
    std::function<void(GridColumn&)> OnCloseUp;

    // Combo box with fixed items.
    void setComboBox(const QStringList& items);
    const QStringList& Items() const { return items_; }

    // Text with a button: OnButtonClick runs when it is pressed, with the
    // dataset on the cell's row (view().FocusedRowIndex() is that row in
    // view order). What the handler writes to the field is what the cell
    // shows afterwards.
    void setButtonEdit();
    std::function<void(GridColumn&)> OnButtonClick;
    // The button edit's text may be typed; when false only the button (or
    // its key) changes the value.
    bool TextEditable = true;
    // A key that presses the button while the cell is being edited (F3).
    QKeySequence ClickKey;

    // Typed text goes in upper case (text and button edits).
    bool UpperCase = false;

    // Runs when the operator confirms a new value (leaving the cell, Enter,
    // a choice from a list), with the dataset on the cell's row, before the
    // value is written: it may change `value`; an exception refuses it.
    std::function<void(GridColumn&, QVariant& value)> OnValidate;

    // Runs after the operator changed the value of this column's cell.
    std::function<void(GridColumn&)> OnValueChanged;

    // The text a cell shows for a stored value.
    QString displayText(const QVariant& value, const QString& fieldText) const;

    // What this column's editor stores when the operator chooses `text`: a
    // check box its checked or unchecked value, a lookup column the key of
    // the entry shown as `text` (else the entry whose key is `text`), a combo
    // box one of its items, any other editor the text itself. Throws an
    // Exception naming what the column accepts when `text` is none of that.
    QVariant valueForText(const QString& text) const;

private:
    void changed();

    GridView* view_;
    QString fieldName_;
    QString caption_;
    int width_;
    bool visible_ = true;
    Qt::Alignment headerAlignment_ = Qt::AlignCenter;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
    bool alignmentSet_ = false;
    bool readOnly_ = false;
    bool sortable_ = true;
    bool filterable_ = true;
    ColumnEditor editor_ = ColumnEditor::Text;
    QVariant checked_ = 1, unchecked_ = 0;
    data::DataSource* listSource_ = nullptr;
    QString keyField_, listField_;
    QStringList items_;
};

}  // namespace arven::ui
