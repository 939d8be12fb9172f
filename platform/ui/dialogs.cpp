/*
 * Turns each dialog call into a DialogRequest and passes it to the service in use, which is the Qt
 * message-box service unless another is installed. MessageDlg takes its caption from the dialog
 * type. MessageBox decodes its flags into a type and buttons and keeps the raw flags. ShowMessage
 * asks for a lone OK under the application title. The Qt service maps the type to an icon, adds
 * the requested buttons with their Portuguese captions and turns the clicked button back into a
 * modal result.
 */
#include "platform/ui/dialogs.h"

#include "platform/ui/application.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace arven::ui {

namespace {

// Custom, and any value the switch does not list, gets no icon.
QMessageBox::Icon iconOf(DialogType type)
{
    switch (type) {
    case DialogType::Warning: return QMessageBox::Warning;
    case DialogType::Error: return QMessageBox::Critical;
    case DialogType::Information: return QMessageBox::Information;
    case DialogType::Confirmation: return QMessageBox::Question;
    case DialogType::Custom: break;
    }
    return QMessageBox::NoIcon;
}

// Ties one button bit to the result its click returns, its caption and the role Qt gives the
// button.
struct ButtonText {
    DialogButton button;
    int result;
    const char* text;
    QMessageBox::ButtonRole role;
};

// Captions as the operators know them on their Portuguese desktops.
const ButtonText kButtons[] = {
    {mbYes, mrYes, "&Sim", QMessageBox::YesRole},
    {mbNo, mrNo, "&Não", QMessageBox::NoRole},
    {mbOK, mrOk, "OK", QMessageBox::AcceptRole},
    {mbCancel, mrCancel, "Cancelar", QMessageBox::RejectRole},
    {mbAbort, mrAbort, "&Anular", QMessageBox::RejectRole},
    {mbRetry, mrRetry, "&Repetir", QMessageBox::AcceptRole},
    {mbIgnore, mrIgnore, "&Ignorar", QMessageBox::AcceptRole},
    {mbAll, mrAll, "&Todos", QMessageBox::AcceptRole},
};

class QtDialogService final : public DialogService {
public:
    int show(const DialogRequest& r) override
    {
        QMessageBox box(iconOf(r.type), r.caption, r.text, QMessageBox::NoButton, QApplication::activeWindow());
        std::vector<std::pair<QAbstractButton*, int>> buttons;
        // Buttons are added in the table's order, not the order the bits were combined in, so
        // mbYesNoCancel gives Sim, Não, Cancelar, and Sim becomes the default.
        for (const auto& b : kButtons) {
            if (r.buttons & b.button)
                buttons.emplace_back(box.addButton(QString::fromUtf8(b.text), b.role), b.result);
        }
        // A request with no known button bit, such as buttons == 0, still gets a single OK
        // answering mrOk, so the box can be dismissed and front() below has an element.
        if (buttons.empty())
            buttons.emplace_back(box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole), mrOk);
        box.setDefaultButton(static_cast<QPushButton*>(buttons.front().first));
        box.exec();
        // The answer is the result paired with the clicked button. When none of them was clicked,
        // the fallback after the loop prefers mrCancel, then mrNo: mbYesNo closed without a click
        // answers mrNo.
        for (const auto& [button, result] : buttons) {
            if (box.clickedButton() == button)
                return result;
        }
        // Closed with Escape or the window's close box.
        return (r.buttons & mbCancel) ? mrCancel : (r.buttons & mbNo) ? mrNo : mrCancel;
    }
};

QtDialogService& qtService()
{
    static QtDialogService s;
    return s;
}

// Only a pointer is kept, so the installed service is neither copied nor deleted here; null means
// the Qt service.
DialogService* g_service = nullptr;

}  // namespace

DialogType dialogTypeOfFlags(unsigned flags)
{
    // The high nibble holds the icon: MB_YESNO | MB_ICONQUESTION is 0x24, which masks to 0x20 and
    // gives Confirmation. No icon bits, or an unlisted value such as 0x50, give Custom.
    switch (flags & 0xF0) {
    case MB_ICONERROR: return DialogType::Error;
    case MB_ICONQUESTION: return DialogType::Confirmation;
    case MB_ICONWARNING: return DialogType::Warning;
    case MB_ICONINFORMATION: return DialogType::Information;
    default: return DialogType::Custom;
    }
}

DialogButtons buttonsOfFlags(unsigned flags)
{
    // The low nibble holds the button set: 0x24 masks to 0x04, giving Yes and No. MB_OK and any
    // unlisted value give a lone OK.
    switch (flags & 0x0F) {
    case MB_OKCANCEL: return mbOK | mbCancel;
    case MB_ABORTRETRYIGNORE: return mbAbort | mbRetry | mbIgnore;
    case MB_YESNOCANCEL: return mbYes | mbNo | mbCancel;
    case MB_YESNO: return mbYes | mbNo;
    case MB_RETRYCANCEL: return mbRetry | mbCancel;
    default: return mbOK;
    }
}

QString dialogTypeCaption(DialogType type)
{
    switch (type) {
    case DialogType::Warning: return QStringLiteral("Aviso");
    case DialogType::Error: return QStringLiteral("Erro");
    case DialogType::Information: return QStringLiteral("Informação");
    case DialogType::Confirmation: return QStringLiteral("Confirmação");
    case DialogType::Custom: break;
    }
    // Custom has no caption of its own and borrows the application title.
    return applicationTitle();
}

QString dialogTypeName(DialogType type)
{
    switch (type) {
    case DialogType::Warning: return QStringLiteral("warning");
    case DialogType::Error: return QStringLiteral("error");
    case DialogType::Information: return QStringLiteral("information");
    case DialogType::Confirmation: return QStringLiteral("confirmation");
    case DialogType::Custom: break;
    }
    return QStringLiteral("custom");
}

QString dialogKindName(DialogKind kind)
{
    switch (kind) {
    case DialogKind::MessageDlg: return QStringLiteral("MessageDlg");
    case DialogKind::MessageBox: return QStringLiteral("MessageBox");
    case DialogKind::ShowMessage: return QStringLiteral("ShowMessage");
    case DialogKind::Exception: return QStringLiteral("Exception");
    }
    return {};
}

DialogService& dialogService()
{
    return g_service ? *g_service : qtService();
}

DialogService* setDialogService(DialogService* service)
{
    DialogService* previous = g_service;
    g_service = service;
    return previous;
}

int MessageDlg(const QString& message, DialogType type, DialogButtons buttons)
{
    DialogRequest r;
    r.kind = DialogKind::MessageDlg;
    r.type = type;
    r.text = message;
    r.caption = dialogTypeCaption(type);
    r.buttons = buttons;
    return dialogService().show(r);
}

int MessageBox(const QString& text, const QString& caption, unsigned flags)
{
    DialogRequest r;
    r.kind = DialogKind::MessageBox;
    r.type = dialogTypeOfFlags(flags);
    r.text = text;
    r.caption = caption;
    r.buttons = buttonsOfFlags(flags);
    // The raw flags travel with the request, so a recording service sees exactly what the caller
    // passed.
    r.flags = flags;
    return dialogService().show(r);
}

void ShowMessage(const QString& message)
{
    DialogRequest r;
    r.kind = DialogKind::ShowMessage;
    r.type = DialogType::Custom;
    r.text = message;
    r.caption = applicationTitle();
    r.buttons = mbOK;
    // Only OK is offered, so the answer is dropped.
    dialogService().show(r);
}

}  // namespace arven::ui
