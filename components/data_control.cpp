/*
 * Drives a main client dataset from speed buttons and a lazily made detail form: attach hooks a
 * button's OnClick per slot, and clicked runs the control's step together with the button's
 * earlier handler, in a per-slot order. Insert and Edit show the detail form modally. Its close
 * check offers to post or cancel pending edits, and the form's own check may still veto. Deletes
 * run inside a transaction on the main table's connection, while posts apply updates without one.
 * Earlier handlers of attached buttons are restored on detach and on destruction.
 */
#include "components/data_control.h"

#include "components/validating_db_edit.h"
#include "platform/data/client_dataset.h"
#include "platform/data/connection.h"
#include "platform/data/dataset_field.h"
#include "platform/data/errors.h"
#include "platform/data/query.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/speed_button.h"

#include <QPointer>

namespace arven {

namespace {

// Null-safe: a missing table counts as not editing, so callers need no separate check.
bool editing(const data::ClientDataSet* t)
{
    return t && (t->state() == data::DataSetState::Edit || t->state() == data::DataSetState::Insert);
}

}  // namespace

TavDataControl::TavDataControl(QObject* owner, const QString& name) : QObject(owner)
{
    setObjectName(name);
}

// The buttons' handlers capture `this`, so putting the earlier handlers back here keeps a click
// after destruction from reaching a dead control.
TavDataControl::~TavDataControl()
{
    // Buttons that outlive the control get their own handlers back.
    for (Attached& a : buttons_)
        if (a.button) a.button->OnClick = a.previous;
}

void TavDataControl::attach(Slot slot, ui::SpeedButton* button)
{
    // Each slot holds at most one button; attaching another button to the slot releases the first.
    Attached& a = buttons_[slot];
    if (a.button == button) return;  // attached already: no second layer
    // A button let go gets its own handler back, so attaching it again later
    // never wraps the control's handler in itself.
    if (a.button) a.button->OnClick = a.previous;
    a.button = button;
    a.previous = nullptr;
    // A null button only detaches, leaving the slot empty.
    if (!button) return;
    a.previous = button->OnClick;
    button->OnClick = [this, slot] { clicked(slot); };
}

void TavDataControl::clicked(Slot slot)
{
    // Copied before any step runs, so a step that re-attaches the slot cannot destroy the handler
    // while it runs.
    const std::function<void()> previous = buttons_[slot].previous;
    switch (slot) {
    case Insert_:
        if (previous) previous();
        Insert(true);
        break;
    case Edit_:
        Edit();
        if (previous) previous();
        break;
    case Delete_:
        Delete();
        if (previous) previous();
        break;
    case Post_:
        if (previous) previous();
        Post();
        closeDetail();
        break;
    case PostInsert_:
        // Posts a pending edit first so the new insert does not drop it; the detail form is not
        // opened.
        if (editing(mainTable_)) Post();
        Insert(false);
        if (previous) previous();
        break;
    case SlotCount:
        break;
    }
}

// Throws when the main table lacks a provider with a dataset, so callers such as Delete fail
// before starting any transaction.
data::Connection* TavDataControl::connection() const
{
    // The main table's own connection: in this module always the connection
    // module's main connection.
    if (!mainTable_ || !mainTable_->provider() || !mainTable_->provider()->dataSet())
        throw Exception(QStringLiteral("%1: MainTable has no provider with a query").arg(objectName()));
    return mainTable_->provider()->dataSet()->connection();
}

void TavDataControl::OpenDataSet()
{
    if (mainTable_ && !mainTable_->active()) mainTable_->open();
}

void TavDataControl::Insert(bool showDetail)
{
    if (!mainTable_) return;
    OpenDataSet();
    mainTable_->insert();
    if (showDetail) CreateFormDetail();
    FirstFucus();
}

void TavDataControl::Edit()
{
    // Does nothing on a closed or empty table, so there is never a detail form without a current
    // record.
    if (!mainTable_ || !mainTable_->active() || mainTable_->isEmpty()) return;
    CreateFormDetail();
}

void TavDataControl::Delete()
{
    if (!mainTable_) return;
    if (ui::MessageDlg(QStringLiteral("Deseja excluir registro?"), ui::DialogType::Confirmation, ui::mbYesNo) != ui::mrYes)
        return;
    // Taken only after a Yes, so declining never touches the connection.
    data::Connection* c = connection();
    c->startTransaction();
    try {
        mainTable_->deleteRecord();
        mainTable_->applyUpdates(-1);
        c->commit();
    } catch (...) {
        // On any failure the pending delete is undone locally as well as rolled back, and the
        // error still propagates to the caller.
        if (c->inTransaction()) c->rollback();
        mainTable_->cancelUpdates();
        throw;
    }
}

void TavDataControl::Post()
{
    if (!editing(mainTable_)) return;
    mainTable_->post();
    // Sends all pending updates (-1) without opening a transaction of its own.
    mainTable_->applyUpdates(-1);
}

void TavDataControl::CreateFormDetail()
{
    // The form comes from the formDetail_ factory once and is reused afterwards; with no factory
    // nothing is shown.
    if (!detail_) {
        if (!formDetail_) return;
        detail_ = formDetail_();
        detailPreviousCloseQuery_ = detail_->OnCloseQuery;
        detail_->OnCloseQuery = [this] { return detailCloseQuery(); };
    }
    FirstFucus();
    // Blocks until the form closes, then hides it for the next reuse.
    detail_->ShowModal();
    detail_->hide();
}

void TavDataControl::closeDetail()
{
    if (detail_ && detail_->isVisible()) detail_->Close();
}

bool TavDataControl::detailCloseQuery()
{
    bool close = true;
    if (editing(mainTable_)) {
        switch (ui::MessageDlg(QStringLiteral("Deseja gravar os dados alterados ?"), ui::DialogType::Confirmation,
                               ui::mbYesNoCancel)) {
        case ui::mrYes:
            Post();
            break;
        case ui::mrNo:
            mainTable_->cancel();
            mainTable_->cancelUpdates();
            break;
        // Cancel, or any other answer, keeps the form open with the edit still pending.
        default:
            close = false;
            break;
        }
    }
    // The window's own close check still has its say.
    if (detailPreviousCloseQuery_ && !detailPreviousCloseQuery_()) close = false;
    return close;
}

void TavDataControl::FirstFucus()
{
    // Focuses the field only when it lies inside the detail form.
    if (firstTabField_ && detail_ && detail_->isAncestorOf(firstTabField_)) firstTabField_->setFocus();
}

void TavDataControl::SetFildRequerido()
{
    if (!detail_ || !mainTable_) return;
    for (TavDBEdit* edit : detail_->findChildren<TavDBEdit*>()) {
        for (int i = 0; i < mainTable_->fieldCount(); ++i) {
            const data::DataSetField& f = mainTable_->field(i);
            // Field names match case-insensitively; only required fields turn the flag on, and
            // none is turned off.
            if (f.fieldName().compare(edit->DataField(), Qt::CaseInsensitive) == 0 && f.required())
                edit->PalvorinOptions().setRequired(true);
        }
    }
}

}  // namespace arven
