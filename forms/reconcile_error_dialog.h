#pragma once
// TReconcileErrorForm (unit UReconcilie), "Erro": how a browse window
// resolves a change the server refused. It shows the error, the kind of
// update and the row's fields with their new, conflicting and old values,
// and offers the actions; with "Corrigir" the operator edits the new values
// before the row is sent again.
#include "platform/data/client_dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

#include <QString>
#include <vector>

class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

namespace arven {

// The names the dialog gives the update kinds and the actions.
QString updateKindName(data::UpdateKind kind);
QString reconcileActionName(data::ReconcileAction action);

// A field value as the dialog writes it: "<Inalterado>" when the value does
// not exist, "(Binary)" for binary and large-object types, else its text.
QString reconcileValueText(data::FieldType type, bool assigned, const QVariant& value);

class TReconcileErrorForm : public ui::Form {
    Q_OBJECT

public:
    TReconcileErrorForm(data::ClientDataSet* dataSet, data::UpdateKind kind, data::ReconcileError& error,
                        QWidget* owner = nullptr);
    ~TReconcileErrorForm() override;

    ui::Label* IconImage;
    ui::Label* Label1;
    ui::Label* UpdateType;
    ui::Label* Label3;
    QPlainTextEdit* ErrorMsg;
    QGroupBox* ActionGroup;
    QTableWidget* UpdateData;
    ui::CheckBox* ConflictsOnly;
    ui::CheckBox* ChangedOnly;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

    // The action selected in ActionGroup.
    data::ReconcileAction Action() const;
    void setAction(data::ReconcileAction action);
    // The actions offered, in their order.
    const std::vector<data::ReconcileAction>& offeredActions() const { return actions_; }
    // Writes the edited values as the fields' new values (for "Corrigir").
    void applyEditedValues();

    void DisplayFieldValues();
    // The typed text of a new-value cell becomes that field's edited value.
    void UpdateDataSetEditText(int row, const QString& value);

protected:
    void FormCreate() override;
    void showEvent(QShowEvent* event) override;
    bool FormKeyPress(QKeyEvent* event) override;

private:
    // One data field of the row, with its value texts.
    struct TFieldData {
        int index;
        QString label;
        QString newValue, oldValue, curValue, editValue;
        bool edited = false;
    };
    void UpdateDataSelectCell();
    bool hasNewColumn() const { return kind_ != data::UpdateKind::Delete; }

    data::ClientDataSet* dataSet_;
    data::UpdateKind kind_;
    data::ReconcileError& error_;
    std::vector<TFieldData> fields_;
    std::vector<data::ReconcileAction> actions_;
    std::vector<QRadioButton*> actionButtons_;
    std::vector<int> shownFields_;  // grid row -> index into fields_
    int newCol_ = -1, curCol_ = -1, oldCol_ = -1;
    bool conflict_ = false;
    bool displaying_ = false;
};

// Asks the operator how to resolve a refused change: the dialog, modally;
// anything but OK aborts the remaining changes.
data::ReconcileAction TrataErroReconciliacao(data::ClientDataSet& dataSet, data::UpdateKind kind,
                                             data::ReconcileError& error);

}  // namespace arven
