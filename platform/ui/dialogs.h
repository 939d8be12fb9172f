#pragma once
// The standard dialogs every window uses: MessageDlg (typed, with buttons),
// MessageBox (caption and flags as the suite writes them) and ShowMessage.
// They all go through one service, so tests and scripts can replace it and
// answer instead of an operator.
#include "platform/ui/modal_result.h"

#include <QString>

namespace arven::ui {

enum class DialogType { Warning, Error, Information, Confirmation, Custom };

// Buttons of MessageDlg, combinable.
enum DialogButton : unsigned {
    mbYes = 1u << 0,
    mbNo = 1u << 1,
    mbOK = 1u << 2,
    mbCancel = 1u << 3,
    mbAbort = 1u << 4,
    mbRetry = 1u << 5,
    mbIgnore = 1u << 6,
    mbAll = 1u << 7,
};
using DialogButtons = unsigned;
constexpr DialogButtons mbYesNo = mbYes | mbNo;
constexpr DialogButtons mbYesNoCancel = mbYes | mbNo | mbCancel;
constexpr DialogButtons mbOKCancel = mbOK | mbCancel;

// MessageBox flags, with the values the suite's code was written against.
constexpr unsigned MB_OK = 0x00;
constexpr unsigned MB_OKCANCEL = 0x01;
constexpr unsigned MB_ABORTRETRYIGNORE = 0x02;
constexpr unsigned MB_YESNOCANCEL = 0x03;
constexpr unsigned MB_YESNO = 0x04;
constexpr unsigned MB_RETRYCANCEL = 0x05;
constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;
constexpr unsigned MB_ICONSTOP = MB_ICONERROR;
constexpr unsigned MB_ICONEXCLAMATION = MB_ICONWARNING;
// Message-box answers (the same numbers as the modal results).
constexpr int IDOK = mrOk, IDCANCEL = mrCancel, IDABORT = mrAbort, IDRETRY = mrRetry,
              IDIGNORE = mrIgnore, IDYES = mrYes, IDNO = mrNo;

// The suite's message-box captions.
inline const QString kCaptionErro = QStringLiteral(".:: Erro ::.");
inline const QString kCaptionAdvertencia = QStringLiteral(".:: Advertência ::.");
inline const QString kCaptionConfirmacao = QStringLiteral(".:: Confirmação ::.");
inline const QString kCaptionAtencao = QStringLiteral("Atenção!");
inline const QString kCaptionInformacao = QStringLiteral("..::Informação::..");

enum class DialogKind { MessageDlg, MessageBox, ShowMessage, Exception };

// One dialog as asked for: what a service shows and what a test records.
struct DialogRequest {
    DialogKind kind = DialogKind::MessageDlg;
    DialogType type = DialogType::Information;
    QString text;
    QString caption;
    DialogButtons buttons = mbOK;
    unsigned flags = 0;  // MessageBox only: the flags as given
};

// The type and buttons a MessageBox's flags stand for.
DialogType dialogTypeOfFlags(unsigned flags);
DialogButtons buttonsOfFlags(unsigned flags);
// The caption MessageDlg gives each type ("Aviso", "Erro", ...).
QString dialogTypeCaption(DialogType type);
QString dialogTypeName(DialogType type);
QString dialogKindName(DialogKind kind);

class DialogService {
public:
    virtual ~DialogService() = default;
    // Shows the dialog and returns the answer as a modal result.
    virtual int show(const DialogRequest& request) = 0;
};

// The service in use (Qt message boxes unless replaced).
DialogService& dialogService();
// Installs `service` (nullptr: the Qt one again); returns the previous one.
DialogService* setDialogService(DialogService* service);

int MessageDlg(const QString& message, DialogType type, DialogButtons buttons);
int MessageBox(const QString& text, const QString& caption, unsigned flags);
void ShowMessage(const QString& message);

}  // namespace arven::ui
