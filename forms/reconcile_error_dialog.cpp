/*
 * Builds and runs the dialog for one change the server refused. The constructor lays out the
 * widgets and wires them. FormCreate reads the error's fields into fields_, chooses the grid
 * columns and fills the action buttons. DisplayFieldValues rebuilds the grid from fields_ for the
 * checked action and filter boxes, and shownFields_ maps each grid row back to its field. Text
 * typed into the new-value column is stored in fields_ and reaches the error only through
 * applyEditedValues, which TrataErroReconciliacao calls after OK with "Corrigir".
 */
#include "forms/reconcile_error_dialog.h"

#include "platform/data/dataset_field.h"
#include "platform/data/value.h"
#include "platform/ui/application.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace arven {

namespace {

// DisplayFieldValues compares value texts with this marker, so any text equal to it counts as "no
// value" for the filters and the server column.
const QString kUnchanged = QStringLiteral("<Inalterado>");

}  // namespace

QString updateKindName(data::UpdateKind kind)
{
    switch (kind) {
    case data::UpdateKind::Modify: return QStringLiteral("Alteração");
    case data::UpdateKind::Insert: return QStringLiteral("Inclusão");
    case data::UpdateKind::Delete: return QStringLiteral("Exclusão");
    }
    // Values outside the listed cases give an empty name.
    return {};
}

QString reconcileActionName(data::ReconcileAction action)
{
    switch (action) {
    case data::ReconcileAction::Skip: return QStringLiteral("Pular");
    case data::ReconcileAction::Abort: return QStringLiteral("Abortar");
    case data::ReconcileAction::Merge: return QStringLiteral("Juntar");
    case data::ReconcileAction::Correct: return QStringLiteral("Corrigir");
    case data::ReconcileAction::Cancel: return QStringLiteral("Cancelar");
    case data::ReconcileAction::Refresh: return QStringLiteral("Atualizar");
    }
    return {};
}

QString reconcileValueText(data::FieldType type, bool assigned, const QVariant& value)
{
    // The assigned test comes first, so a missing Blob or Memo value reads "<Inalterado>", not
    // "(Binary)".
    if (!assigned) return kUnchanged;
    if (type == data::FieldType::Blob || type == data::FieldType::Memo) return QStringLiteral("(Binary)");
    return data::valueToString(value);
}

TReconcileErrorForm::TReconcileErrorForm(data::ClientDataSet* dataSet, data::UpdateKind kind,
                                         data::ReconcileError& error, QWidget* owner)
    : ui::Form(owner), dataSet_(dataSet), kind_(kind), error_(error)
{
    setObjectName(QStringLiteral("ReconcileErrorForm"));
    setCaption(QStringLiteral("Erro"));
    resize(527, 311);

    auto* top = new QVBoxLayout(this);
    auto* header = new QGridLayout;
    IconImage = new ui::Label(this, QStringLiteral("IconImage"));
    IconImage->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32));
    Label1 = new ui::Label(this, QStringLiteral("Label1"), QStringLiteral("Tipo de Atualização:"));
    UpdateType = new ui::Label(this, QStringLiteral("UpdateType"));
    QFont bold = UpdateType->font();
    bold.setBold(true);
    UpdateType->setFont(bold);
    Label3 = new ui::Label(this, QStringLiteral("Label3"), QStringLiteral("Mensagem de Erro:"));
    ErrorMsg = new QPlainTextEdit(this);
    ErrorMsg->setObjectName(QStringLiteral("ErrorMsg"));
    ErrorMsg->setReadOnly(true);
    ErrorMsg->setMaximumHeight(60);
    header->addWidget(IconImage, 0, 0, 2, 1, Qt::AlignTop);
    header->addWidget(Label1, 0, 1);
    header->addWidget(UpdateType, 0, 2);
    header->addWidget(Label3, 1, 1, Qt::AlignTop);
    header->addWidget(ErrorMsg, 1, 2);
    header->setColumnStretch(2, 1);
    top->addLayout(header);

    auto* middle = new QHBoxLayout;
    ActionGroup = new QGroupBox(QStringLiteral("Ação"), this);
    ActionGroup->setObjectName(QStringLiteral("ActionGroup"));
    new QVBoxLayout(ActionGroup);
    UpdateData = new QTableWidget(this);
    UpdateData->setObjectName(QStringLiteral("UpdateData"));
    UpdateData->verticalHeader()->setVisible(false);
    // This is only the starting state: UpdateDataSelectCell resets the triggers after every
    // rebuild.
    UpdateData->setEditTriggers(QAbstractItemView::AllEditTriggers);
    middle->addWidget(ActionGroup);
    middle->addWidget(UpdateData, 1);
    top->addLayout(middle, 1);

    auto* bottom = new QHBoxLayout;
    ConflictsOnly = new ui::CheckBox(this, QStringLiteral("ConflictsOnly"), QStringLiteral("Mostrar somente campos conflitantes"));
    ChangedOnly = new ui::CheckBox(this, QStringLiteral("ChangedOnly"), QStringLiteral("Mostrar todos campos alterados"));
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancelar"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    bottom->addWidget(ConflictsOnly);
    bottom->addWidget(ChangedOnly);
    bottom->addStretch(1);
    bottom->addWidget(OKBtn);
    bottom->addWidget(CancelBtn);
    top->addLayout(bottom);

    connect(OKBtn, &QPushButton::clicked, this, [this] { setModalResult(ui::mrOk); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { setModalResult(ui::mrCancel); });
    // The two filter boxes, like each action button, rebuild the whole grid when clicked.
    connect(ConflictsOnly, &QCheckBox::clicked, this, [this] { ui::invoke([this] { DisplayFieldValues(); }); });
    connect(ChangedOnly, &QCheckBox::clicked, this, [this] { ui::invoke([this] { DisplayFieldValues(); }); });
    connect(UpdateData, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // displaying_ ignores changes made while the grid is being filled. For a delete newCol_
        // stays -1, so no cell is ever recorded as an edit.
        if (!displaying_ && item->column() == newCol_) UpdateDataSetEditText(item->row(), item->text());
    });
}

TReconcileErrorForm::~TReconcileErrorForm() = default;

void TReconcileErrorForm::FormCreate()
{
    // With no dataset, fields_ and actions_ stay empty, so the grid has no columns and Action()
    // answers Skip.
    if (!dataSet_) return;
    // The row's data fields and their value texts.
    for (int i = 0; i < error_.fieldCount() && i < dataSet_->fieldCount(); ++i) {
        const data::DataSetField& f = dataSet_->field(i);
        TFieldData d;
        d.index = i;
        d.label = f.displayLabel();
        const data::FieldType type = f.dataType();
        // A delete has no new values, so its new text is always the marker, which also makes
        // ChangedOnly hide every row.
        d.newValue = kind_ == data::UpdateKind::Delete ? kUnchanged
                                                      : reconcileValueText(type, error_.hasNewValue(i), error_.newValue(i));
        // curValue is read only when hasCurValue says it exists.
        d.curValue = reconcileValueText(type, error_.hasCurValue(i), error_.hasCurValue(i) ? error_.curValue(i) : QVariant());
        // An insert has no original row, so its old text is the marker.
        d.oldValue = kind_ == data::UpdateKind::Insert || !error_.hasOldValue(i)
                         ? kUnchanged
                         : reconcileValueText(type, true, error_.oldValue(i));
        // One field with a server value is enough to mark the row as conflicting. That adds the
        // "Valor Conflitante" column and the Refresh and Merge actions, and it starts the grid
        // filtered to conflicting fields.
        if (error_.hasCurValue(i)) conflict_ = true;
        fields_.push_back(d);
    }

    // Columns: name, then new (or, for a delete, original), conflicting, original.
    QStringList titles{QStringLiteral("Nome do Campo")};
    // Example: a Modify with a conflict gets name 0, new 1, conflicting 2, original 3. A Delete
    // without a conflict gets name 0, original 1. An Insert with a conflict gets name 0, new 1,
    // conflicting 2.
    if (kind_ == data::UpdateKind::Delete) {
        oldCol_ = titles.size();
        titles << QStringLiteral("Valor Original");
    } else {
        newCol_ = titles.size();
        titles << updateKindName(kind_) + QStringLiteral(" do Valor");
    }
    if (conflict_) {
        curCol_ = titles.size();
        titles << QStringLiteral("Valor Conflitante");
    }
    if (kind_ == data::UpdateKind::Modify) {
        oldCol_ = titles.size();
        titles << QStringLiteral("Valor Original");
    }
    UpdateData->setColumnCount(titles.size());
    UpdateData->setHorizontalHeaderLabels(titles);

    setCaption(QStringLiteral("Erro na Atualização - %1").arg(dataSet_->name()));
    UpdateType->setCaption(updateKindName(kind_));
    QString message = error_.message();
    // The context goes on its own line, and only when it is not empty.
    if (!error_.context().isEmpty()) message += QLatin1Char('\n') + error_.context();
    ErrorMsg->setPlainText(message);

    ConflictsOnly->setEnabled(conflict_);
    ConflictsOnly->setChecked(conflict_);
    ChangedOnly->setEnabled(hasNewColumn());

    // actions_ and actionButtons_ are parallel, index for index. Action() and setAction depend on
    // that order.
    actions_ = {data::ReconcileAction::Skip, data::ReconcileAction::Cancel, data::ReconcileAction::Correct};
    if (conflict_) {
        actions_.push_back(data::ReconcileAction::Refresh);
        actions_.push_back(data::ReconcileAction::Merge);
    }
    for (data::ReconcileAction a : actions_) {
        auto* b = new QRadioButton(reconcileActionName(a), ActionGroup);
        b->setObjectName(QStringLiteral("Action") + reconcileActionName(a));
        ActionGroup->layout()->addWidget(b);
        connect(b, &QRadioButton::clicked, this, [this] { ui::invoke([this] { DisplayFieldValues(); }); });
        actionButtons_.push_back(b);
    }
    // Skip, the first action, is the one checked when the dialog opens.
    actionButtons_.front()->setChecked(true);
    UpdateData->verticalHeader()->setDefaultSectionSize(QFontMetrics(UpdateData->font()).height() + 7);
}

void TReconcileErrorForm::showEvent(QShowEvent* event)
{
    ui::Form::showEvent(event);
    // The values are laid out once the window is visible.
    ui::invoke([this] { DisplayFieldValues(); });
}

data::ReconcileAction TReconcileErrorForm::Action() const
{
    for (size_t i = 0; i < actionButtons_.size(); ++i)
        if (actionButtons_[i]->isChecked()) return actions_[i];
    // Skip is also the answer when no button is checked.
    return data::ReconcileAction::Skip;
}

void TReconcileErrorForm::setAction(data::ReconcileAction action)
{
    // An action that is not offered changes nothing and leaves the grid as it is.
    for (size_t i = 0; i < actions_.size(); ++i)
        if (actions_[i] == action) {
            actionButtons_[i]->setChecked(true);
            DisplayFieldValues();
        }
}

void TReconcileErrorForm::DisplayFieldValues()
{
    if (!isVisible()) return;
    displaying_ = true;
    const data::ReconcileAction action = Action();
    // The grid is cut back to one row holding "<Sem Registros>". The first shown field overwrites
    // that row, so the placeholder stays only when the filters hide every field.
    UpdateData->setRowCount(1);
    for (int c = 0; c < UpdateData->columnCount(); ++c)
        UpdateData->setItem(0, c, new QTableWidgetItem(c == 0 ? QStringLiteral("<Sem Registros>") : QString()));
    shownFields_.clear();
    for (size_t i = 0; i < fields_.size(); ++i) {
        const TFieldData& f = fields_[i];
        // The filters combine: with both boxes checked, a field must have a server value and a new
        // value to be shown.
        if (ConflictsOnly->isChecked() && f.curValue == kUnchanged) continue;
        if (ChangedOnly->isChecked() && f.newValue == kUnchanged) continue;
        const int row = static_cast<int>(shownFields_.size());
        UpdateData->setRowCount(row + 1);
        auto cell = [&](int col, const QString& text, bool editable = false) {
            auto* item = new QTableWidgetItem(text);
            if (!editable) item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            UpdateData->setItem(row, col, item);
        };
        cell(0, f.label);
        if (newCol_ >= 0) {
            QString v = f.newValue;
            // Under Corrigir the cell shows the operator's edited text once one exists, and only
            // then is it editable. Cancel and Refresh show the marker because the new value is
            // dropped. Skip and Merge show the new value as sent.
            if (action == data::ReconcileAction::Correct && f.edited) v = f.editValue;
            else if (action == data::ReconcileAction::Cancel || action == data::ReconcileAction::Refresh) v = kUnchanged;
            cell(newCol_, v, action == data::ReconcileAction::Correct);
        }
        if (curCol_ >= 0) cell(curCol_, f.curValue);
        if (oldCol_ >= 0) {
            // Under Merge or Refresh the original column shows the server value where one exists,
            // else the original value.
            const bool server = action == data::ReconcileAction::Merge || action == data::ReconcileAction::Refresh;
            cell(oldCol_, server && f.curValue != kUnchanged ? f.curValue : f.oldValue);
        }
        shownFields_.push_back(static_cast<int>(i));
    }
    // The width beyond the names is shared by the value columns.
    const int others = UpdateData->columnCount() - 1;
    if (others > 0) {
        // Example: a 500-pixel viewport, a 100-pixel name column and 3 value columns give (500 -
        // 100) / 3 - 1 = 132 pixels each. No column is made narrower than 40.
        const int share = (UpdateData->viewport()->width() - UpdateData->columnWidth(0)) / others - 1;
        for (int c = 1; c <= others; ++c) UpdateData->setColumnWidth(c, std::max(share, 40));
    }
    displaying_ = false;
    // Called after displaying_ is cleared, so each rebuild also refreshes whether cells can be
    // edited.
    UpdateDataSelectCell();
}

void TReconcileErrorForm::UpdateDataSelectCell()
{
    // New values can be edited only while "Corrigir" is the action.
    UpdateData->setEditTriggers(Action() == data::ReconcileAction::Correct ? QAbstractItemView::AllEditTriggers
                                                                          : QAbstractItemView::NoEditTriggers);
}

void TReconcileErrorForm::UpdateDataSetEditText(int row, const QString& value)
{
    // Rows without a field, such as the "<Sem Registros>" placeholder, are ignored.
    if (row < 0 || row >= static_cast<int>(shownFields_.size())) return;
    // The edit is kept in fields_, not in the grid, so it survives filter changes and rebuilds,
    // and DisplayFieldValues shows it again under Corrigir.
    TFieldData& f = fields_[shownFields_[row]];
    f.editValue = value;
    f.edited = true;
}

void TReconcileErrorForm::applyEditedValues()
{
    for (const TFieldData& f : fields_)
        if (f.edited) error_.setNewValue(f.index, f.editValue);
}

bool TReconcileErrorForm::FormKeyPress(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Esc ends the dialog like "Cancelar", which TrataErroReconciliacao turns into Abort.
        setModalResult(ui::mrCancel);
        return true;
    }
    return ui::Form::FormKeyPress(event);
}

data::ReconcileAction TrataErroReconciliacao(data::ClientDataSet& dataSet, data::UpdateKind kind,
                                             data::ReconcileError& error)
{
    TReconcileErrorForm dialog(&dataSet, kind, error);
    dialog.initialize();
    // Cancel, Esc or the close box all give Abort, whatever action is checked.
    if (dialog.ShowModal() != ui::mrOk) return data::ReconcileAction::Abort;
    const data::ReconcileAction action = dialog.Action();
    // Edits typed in the grid reach the error only when the chosen action is Corrigir; with any
    // other action they are discarded.
    if (action == data::ReconcileAction::Correct) dialog.applyEditedValues();
    return action;
}

}  // namespace arven
