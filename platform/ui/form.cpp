#include "platform/ui/form.h"

#include "platform/data/errors.h"
#include "platform/ui/application.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>

namespace arven::ui {

namespace {
Form::ModalInterceptor& interceptor()
{
    static Form::ModalInterceptor i;
    return i;
}
}  // namespace

Form::Form(QWidget* owner) : QWidget(owner, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    if (auto* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

Form::~Form()
{
    if (loop_)
        loop_->exit(mrCancel);
}

Form::ModalInterceptor Form::setModalInterceptor(ModalInterceptor i)
{
    auto previous = std::move(interceptor());
    interceptor() = std::move(i);
    return previous;
}

void Form::initialize()
{
    if (created_)
        return;
    created_ = true;
    FormCreate();
}

void Form::Show()
{
    initialize();
    FormShow();
    show();
    raise();
    activateWindow();
}

int Form::ShowModal()
{
    // A second run would take over the first one's loop and leave it
    // waiting for ever once the second ends.
    if (modal_)
        throw Exception(QStringLiteral("Cannot make a visible window modal"));
    initialize();
    modalResult_ = mrNone;
    FormShow();
    setWindowModality(Qt::ApplicationModal);
    modal_ = true;
    show();
    activateWindow();
    QPointer<Form> self(this);
    bool handled = false;
    if (interceptor())
        handled = interceptor()(*this);
    if (!self)
        return mrCancel;
    if (handled) {
        // The automation returned: a window left without a result was closed.
        if (modalResult_ == mrNone)
            modalResult_ = mrCancel;
    } else if (modalResult_ == mrNone) {
        QEventLoop loop;
        loop_ = &loop;
        loop.exec(QEventLoop::DialogExec);
        if (!self)
            return mrCancel;
        loop_ = nullptr;
    }
    finishModal();
    return modalResult_;
}

void Form::finishModal()
{
    modal_ = false;
    hide();
    setWindowModality(Qt::NonModal);
    if (OnClose)
        invoke(OnClose);
}

void Form::setModalResult(int result)
{
    modalResult_ = result;
    if (result == mrNone || !modal_)
        return;
    if (!CloseQuery()) {
        modalResult_ = mrNone;
        return;
    }
    if (loop_)
        loop_->quit();
}

void Form::abandonModal()
{
    if (!modal_)
        return;
    modalResult_ = mrCancel;
    if (loop_)
        loop_->quit();
}

void Form::Close()
{
    if (modal_) {
        setModalResult(mrCancel);
        return;
    }
    if (!CloseQuery())
        return;
    closing_ = true;
    hide();
    closing_ = false;
    if (OnClose)
        OnClose();
}

void Form::releaseControls()
{
    const auto children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* w : children)
        delete w;
}

bool Form::CloseQuery()
{
    return OnCloseQuery ? OnCloseQuery() : true;
}

void Form::closeEvent(QCloseEvent* event)
{
    if (closing_) {
        event->accept();
        return;
    }
    // The close box: the same path as Close(), errors shown, never thrown.
    event->ignore();
    invoke([this] { Close(); });
}

bool Form::FormKeyPress(QKeyEvent*)
{
    return false;
}

bool Form::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !keyPreview_ || !watched->isWidgetType())
        return false;
    auto* w = static_cast<QWidget*>(watched);
    // Once per key: at the control that has the window's focus (or at the
    // window itself when nothing inside has it), not again as the key
    // travels up to the parents.
    QWidget* focus = focusWidget();
    if (!(w == focus || (!focus && w == this)))
        return false;
    if (w != this && !isAncestorOf(w))
        return false;
    bool swallowed = false;
    invoke([&] { swallowed = FormKeyPress(static_cast<QKeyEvent*>(event)); });
    return swallowed;
}

}  // namespace arven::ui
