#pragma once
// Modal results of windows and standard dialogs. The numbers are those of the
// old platform's dialog results, which also equal the message-box answers
// (IDOK = 1 ... IDNO = 7), so a window's result and a box's answer compare.
namespace arven::ui {

enum ModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrClose = 8,
    mrAll = 12,
    mrNoToAll = 13,
    mrYesToAll = 14,
};

}  // namespace arven::ui
