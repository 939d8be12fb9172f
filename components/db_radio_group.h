#pragma once
// TDBRadioGroup (the old platform's data-aware radio group): one radio
// button per item, in columns; the field's value picks the button whose
// value it equals (none when no value matches), and the operator's choice
// writes that button's value.
#include "components/field_binding.h"

#include <QGroupBox>
#include <QStringList>
#include <vector>

class QRadioButton;

namespace arven {

class TDBRadioGroup : public QGroupBox {
    Q_OBJECT

public:
    TDBRadioGroup(QWidget* parent, const QString& name, const QString& caption = {});

    // The captions and the values they store, in order; `columns` per row.
    void setItems(const QStringList& items, const QStringList& values, int columns = 1);
    // The chosen item (-1: none).
    int ItemIndex() const;
    // Chooses item `index` as the operator would (writes its value).
    void choose(int index);

    void setDataSource(data::DataSource* source) { binding_.setDataSource(source); }
    void setDataField(const QString& field) { binding_.setDataField(field); }

private:
    void show(const QVariant& value);

    QStringList values_;
    std::vector<QRadioButton*> buttons_;
    FieldBinding binding_;
};

}  // namespace arven
