/*
 * Shows the bound field's display text and writes the operator's typing back into that field
 * through the binding.
 */
#include "components/db_edit.h"

#include "platform/data/client_dataset.h"
#include "platform/data/data_source.h"
#include "platform/ui/application.h"

namespace arven {

DBEdit::DBEdit(QWidget* parent, const QString& name) : ui::Edit(parent, name)
{
    // textEdited fires only on the operator's typing, so the setText in refresh never writes the
    // field back.
    connect(this, &QLineEdit::textEdited, this, [this] { ui::invoke([this] { binding_.write(text()); }); });
}

DBEdit::~DBEdit() = default;

void DBEdit::refresh()
{
    data::DataSetField* f = Field();
    setText(f ? f->displayText() : QString());
}

}  // namespace arven
