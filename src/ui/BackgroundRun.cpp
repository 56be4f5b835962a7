// SPDX-License-Identifier: GPL-3.0-or-later
#include "BackgroundRun.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <exception>
#include <memory>

namespace quorvel::ui {

namespace {

// Swallows every event by which the user acts on a window, but those for
// the one window that stays responsive.
class InputBlocker : public QObject {
public:
    explicit InputBlocker(QWidget* responsive) : responsive_(responsive) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (Responsive(watched)) return QObject::eventFilter(watched, event);
        switch (event->type()) {
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
            case QEvent::Shortcut:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
            case QEvent::NonClientAreaMouseButtonPress:
            case QEvent::NonClientAreaMouseButtonRelease:
            case QEvent::NonClientAreaMouseButtonDblClick:
            case QEvent::Wheel:
            case QEvent::ContextMenu:
            case QEvent::InputMethod:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
            case QEvent::TabletPress:
            case QEvent::TabletRelease:
            case QEvent::TabletMove:
            case QEvent::DragEnter:
            case QEvent::DragMove:
            case QEvent::Drop:
                event->ignore();
                return true;
            default:
                return QObject::eventFilter(watched, event);
        }
    }

private:
    bool Responsive(QObject* watched) const {
        if (!responsive_) return false;
        if (auto* widget = qobject_cast<QWidget*>(watched))
            return widget == responsive_ || responsive_->isAncestorOf(widget);
        return watched == responsive_->windowHandle();
    }

    QWidget* responsive_;
};

}  // namespace

void RunInBackground(const std::function<void()>& work, std::chrono::milliseconds moment,
                     QWidget* responsive) {
    std::exception_ptr failure;
    std::unique_ptr<QThread> thread(QThread::create([&work, &failure] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));

    InputBlocker blocker(responsive);
    qApp->installEventFilter(&blocker);
    bool busy = false;
    QTimer busyCursor;
    busyCursor.setSingleShot(true);
    QObject::connect(&busyCursor, &QTimer::timeout, [&busy] {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        busy = true;
    });
    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);

    busyCursor.start(moment);
    thread->start();
    loop.exec();
    thread->wait();

    busyCursor.stop();
    if (busy) QGuiApplication::restoreOverrideCursor();
    qApp->removeEventFilter(&blocker);
    if (failure) std::rethrow_exception(failure);
}

}  // namespace quorvel::ui
