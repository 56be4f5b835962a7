// SPDX-License-Identifier: GPL-3.0-or-later
#include "BackgroundRun.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QThread>
#include <QTimer>
#include <exception>
#include <memory>

namespace quorvel::ui {

namespace {

// Swallows every event by which the user acts on a window.
class InputBlocker : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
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
};

}  // namespace

void RunInBackground(const std::function<void()>& work, std::chrono::milliseconds moment) {
    std::exception_ptr failure;
    std::unique_ptr<QThread> thread(QThread::create([&work, &failure] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
    }));

    InputBlocker blocker;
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
