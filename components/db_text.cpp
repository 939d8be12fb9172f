/*
 * Shows the bound field's display text, or clears the label when no open field is bound.
 */
#include "components/db_text.h"

#include "platform/data/dataset_field.h"

namespace arven {

TDBText::TDBText(QWidget* parent, const QString& name)
    : ui::Label(parent, name), binding_([this] {
          const data::DataSetField* f = binding_.field();
          setText(f ? f->displayText() : QString());
      })
{
}

}  // namespace arven
