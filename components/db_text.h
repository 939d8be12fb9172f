#pragma once
// TDBText (the old platform's data-aware label): shows a field of its data
// source's current record, read-only.
#include "components/field_binding.h"
#include "platform/ui/controls.h"

namespace arven {

class TDBText : public ui::Label {
    Q_OBJECT

public:
    explicit TDBText(QWidget* parent, const QString& name = {});

    void setDataSource(data::DataSource* source) { binding_.setDataSource(source); }
    void setDataField(const QString& field) { binding_.setDataField(field); }

private:
    FieldBinding binding_;
};

}  // namespace arven
