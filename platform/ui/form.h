#pragma once
// The base of every window: caption, modal run in a nested event loop with a
// modal result, non-modal show, close with a close query, key preview, and
// the owned components reachable by their old names (object names).
//
// Windows are built in two steps so that the create handler sees the whole
// window, descendants' components included: construct, then initialize()
// (Form::create does both).
#include "platform/ui/modal_result.h"

#include <QWidget>
#include <functional>
#include <memory>

class QEventLoop;
class QKeyEvent;

namespace arven::ui {

class Form : public QWidget {
    Q_OBJECT

public:
    explicit Form(QWidget* owner = nullptr);
    ~Form() override;

    template <class T, class... Args>
    static std::unique_ptr<T> create(Args&&... args)
    {
        auto form = std::make_unique<T>(std::forward<Args>(args)...);
        form->initialize();
        return form;
    }
    // Runs the create handler once; Show and ShowModal call it if nobody did.
    void initialize();

    QString Caption() const { return windowTitle(); }
    void setCaption(const QString& caption) { setWindowTitle(caption); }

    // Runs the show handler, shows the window modally and waits in a nested
    // loop until a modal result is set (and the close query agrees). An
    // error of the show handler reaches the caller and nothing is shown.
    // A window already in its modal run refuses a second one (an Exception,
    // as the old platform's "Cannot make a visible window modal"): the run
    // under way goes on untouched.
    int ShowModal();
    // Runs the show handler and shows the window without waiting.
    void Show();
    // Asks the close query; a modal window then ends with mrCancel.
    void Close();
    bool isModal() const { return modal_; }

    int ModalResult() const { return modalResult_; }
    // A non-zero result ends the modal run, unless the close query refuses.
    void setModalResult(int result);
    // Ends the modal run with mrCancel without asking the close query: for
    // automation that must end a window which keeps refusing to close.
    void abandonModal();

    // The window sees keys before its controls when set (on by default).
    bool KeyPreview() const { return keyPreview_; }
    void setKeyPreview(bool on) { keyPreview_ = on; }

    // An owned component by its old name.
    template <class T = QObject>
    T* component(const QString& name) const
    {
        return findChild<T*>(name);
    }

    // Handlers a window may set instead of overriding.
    std::function<bool()> OnCloseQuery;
    std::function<void()> OnClose;

    // What the modal run does in place of its loop; installed by test
    // automation. Returns true when it took the run over.
    using ModalInterceptor = std::function<bool(Form&)>;
    static ModalInterceptor setModalInterceptor(ModalInterceptor interceptor);

protected:
    // The create handler: the whole window exists when it runs.
    virtual void FormCreate() {}
    // The show handler, before the window becomes visible.
    virtual void FormShow() {}
    // Key preview: true swallows the key.
    virtual bool FormKeyPress(QKeyEvent* event);
    virtual bool CloseQuery();
    // Deletes the window's controls now. A window that owns data objects
    // (datasets, data sources) as members calls this first in its
    // destructor, so no control outlives the data it shows.
    void releaseControls();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void finishModal();

    bool created_ = false;
    bool modal_ = false;
    bool keyPreview_ = true;
    bool closing_ = false;
    int modalResult_ = mrNone;
    QEventLoop* loop_ = nullptr;
};

}  // namespace arven::ui
