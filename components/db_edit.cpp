#include "components/db_edit.h"

#include "platform/data/client_dataset.h"
#include "platform/data/data_source.h"
#include "platform/ui/application.h"

namespace arven {

DBEdit::DBEdit(QWidget* parent, const QString& name) : ui::Edit(parent, name)
{
    connect(this, &QLineEdit::textEdited, this, [this] { ui::invoke([this] { typed(); }); });
}

DBEdit::~DBEdit()
{
    if (source_)
        source_->unsubscribe(handle_);
}

void DBEdit::setDataSource(data::DataSource* source)
{
    if (source_)
        source_->unsubscribe(handle_);
    source_ = source;
    handle_ = 0;
    if (source_)
        handle_ = source_->subscribe([this](data::DataEvent, const data::DataSetField*) { refresh(); });
    refresh();
}

void DBEdit::setDataField(const QString& field)
{
    dataField_ = field;
    refresh();
}

data::DataSetField* DBEdit::Field() const
{
    if (!source_ || !source_->dataSet() || !source_->dataSet()->active() || dataField_.isEmpty())
        return nullptr;
    return source_->dataSet()->findField(dataField_);
}

void DBEdit::refresh()
{
    refreshing_ = true;
    data::DataSetField* f = Field();
    setText(f ? f->displayText() : QString());
    refreshing_ = false;
}

void DBEdit::typed()
{
    if (refreshing_)
        return;
    if (data::DataSetField* f = Field())
        source_->setFieldValue(*f, text());
}

}  // namespace arven
