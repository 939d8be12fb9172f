#pragma once
// TavDataControl (unit avDataControl): drives a master dataset and a modal
// detail window from a row of speed buttons (insert, edit, delete, post,
// post-then-insert). The owner points it at a cached dataset, a detail
// window class and its buttons; the control takes the buttons' clicks over,
// keeping the handlers the window had set, opens the detail window for
// inserts and edits, asks before closing it with unsaved changes, and
// deletes rows inside a transaction that a refusal rolls back.
#include "platform/ui/form.h"
#include "platform/ui/speed_button.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

namespace arven::data {
class ClientDataSet;
class Connection;
}  // namespace arven::data

namespace arven {

class TavDataControl : public QObject {
    Q_OBJECT

public:
    // The detail window class: makes a new detail window.
    using FormClass = std::function<std::unique_ptr<ui::Form>()>;

    explicit TavDataControl(QObject* owner = nullptr, const QString& name = {});
    ~TavDataControl() override;

    data::ClientDataSet* MainTable() const { return mainTable_; }
    void setMainTable(data::ClientDataSet* table) { mainTable_ = table; }
    // A detail window already made stays in use when the class changes.
    void setFormDetail(FormClass formClass) { formDetail_ = std::move(formClass); }
    bool hasFormDetail() const { return static_cast<bool>(formDetail_); }
    // The detail window, once one was made.
    ui::Form* DetailForm() const { return detail_.get(); }

    ui::SpeedButton* ButtonInsert() const { return buttons_[Insert_].button; }
    ui::SpeedButton* ButtonEdit() const { return buttons_[Edit_].button; }
    ui::SpeedButton* ButtonDelete() const { return buttons_[Delete_].button; }
    ui::SpeedButton* ButtonPost() const { return buttons_[Post_].button; }
    ui::SpeedButton* ButtonPostInsert() const { return buttons_[PostInsert_].button; }
    void setButtonInsert(ui::SpeedButton* b) { attach(Insert_, b); }
    void setButtonEdit(ui::SpeedButton* b) { attach(Edit_, b); }
    void setButtonDelete(ui::SpeedButton* b) { attach(Delete_, b); }
    void setButtonPost(ui::SpeedButton* b) { attach(Post_, b); }
    void setButtonPostInsert(ui::SpeedButton* b) { attach(PostInsert_, b); }

    // The control that takes the focus when the detail window opens.
    QWidget* FirstTabField() const { return firstTabField_; }
    void setFirstTabField(QWidget* w) { firstTabField_ = w; }

    void OpenDataSet();
    void Insert(bool showDetail);
    void Edit();
    // Asks "Deseja excluir registro?"; on Yes deletes the current row and
    // applies it in a transaction. Any error rolls back, drops every pending
    // change of MainTable and reaches the caller.
    void Delete();
    // Posts and applies an edited or inserted row; otherwise nothing.
    void Post();
    void CreateFormDetail();
    void FirstFucus();
    // Hands each validating edit of the detail window the required flag of
    // its field.
    void SetFildRequerido();

private:
    enum Slot { Insert_, Edit_, Delete_, Post_, PostInsert_, SlotCount };
    struct Attached {
        QPointer<ui::SpeedButton> button;  // buttons may go before the control
        std::function<void()> previous;
    };
    void attach(Slot slot, ui::SpeedButton* button);
    void clicked(Slot slot);
    void closeDetail();
    bool detailCloseQuery();
    data::Connection* connection() const;

    data::ClientDataSet* mainTable_ = nullptr;
    FormClass formDetail_;
    std::unique_ptr<ui::Form> detail_;
    std::function<bool()> detailPreviousCloseQuery_;
    QPointer<QWidget> firstTabField_;
    Attached buttons_[SlotCount];
};

}  // namespace arven
