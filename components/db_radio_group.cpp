/*
 * Builds one radio button per item in a grid and keeps the checked button in step with the bound
 * field. show checks the button whose stored value equals the field's value as text. choose writes
 * a value to the field and then shows it.
 */
#include "components/db_radio_group.h"

#include "platform/data/value.h"
#include "platform/ui/application.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace arven {

TDBRadioGroup::TDBRadioGroup(QWidget* parent, const QString& name, const QString& caption)
    : QGroupBox(caption, parent), binding_([this] { show(binding_.value()); })
{
    setObjectName(name);
    new QGridLayout(this);
}

void TDBRadioGroup::setItems(const QStringList& items, const QStringList& values, int columns)
{
    // buttons_ holds the buttons in item order, and ItemIndex and choose rely on that order.
    for (QRadioButton* b : buttons_) delete b;
    buttons_.clear();
    values_ = values;
    auto* grid = static_cast<QGridLayout*>(layout());
    columns = std::max(columns, 1);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        b->setObjectName(objectName() + QString::number(i));
        b->setAutoExclusive(false);  // none chosen must be shown too
        // Buttons go row by row: with 3 columns, item 4 lands in row 1, column 1.
        grid->addWidget(b, i / columns, i % columns);
        connect(b, &QRadioButton::clicked, this, [this, i] { ui::invoke([this, i] { choose(i); }); });
        buttons_.push_back(b);
    }
    show(binding_.value());
}

int TDBRadioGroup::ItemIndex() const
{
    for (size_t i = 0; i < buttons_.size(); ++i)
        if (buttons_[i]->isChecked()) return static_cast<int>(i);
    return -1;
}

void TDBRadioGroup::choose(int index)
{
    // An item with no stored value (more captions than values) writes nothing.
    if (index < 0 || index >= values_.size()) return;
    binding_.write(values_[index]);
    show(values_[index]);
}

void TDBRadioGroup::show(const QVariant& value)
{
    const QString text = data::isNull(value) ? QString() : data::valueToString(value);
    for (size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setChecked(!data::isNull(value) && values_.value(static_cast<int>(i)) == text);
}

}  // namespace arven
