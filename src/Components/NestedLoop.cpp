#include "Components/NestedLoop.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QPointer>
#include <QWidget>
#include <utility>
#include <vector>

namespace {

// Holds back, while a nested loop runs, every deletion the window's thread is asked for.
class HeldDeletions final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::DeferredDelete)
            return false;
        bool known = false;
        for (const QPointer<QObject>& held : m_held)
            known = known || held == watched;
        if (!known)
            m_held.emplace_back(watched);
        // Going anyway: it is not left on screen meanwhile.
        if (auto* widget = qobject_cast<QWidget*>(watched))
            widget->hide();
        return true;
    }

    // Asks again for what was held back, now that the loops have ended. Qt drops a second
    // deleteLater() of an object that still has events waiting; those of an object that goes
    // are of no use.
    void release()
    {
        for (const QPointer<QObject>& held : m_held) {
            if (!held)
                continue;
            QCoreApplication::removePostedEvents(held);
            held->deleteLater();
        }
        m_held.clear();
    }

private:
    std::vector<QPointer<QObject>> m_held;
};

int g_depth = 0;
HeldDeletions* g_held = nullptr;

// One nested loop under way, for as long as it lives.
class NestedLoopScope {
public:
    NestedLoopScope()
    {
        if (g_depth++ == 0 && QCoreApplication::instance()) {
            g_held = new HeldDeletions;
            QCoreApplication::instance()->installEventFilter(g_held);
        }
    }
    ~NestedLoopScope()
    {
        if (--g_depth > 0 || !g_held)
            return;
        HeldDeletions* held = std::exchange(g_held, nullptr);
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeEventFilter(held);
        held->release();
        delete held;
    }
    NestedLoopScope(const NestedLoopScope&) = delete;
    NestedLoopScope& operator=(const NestedLoopScope&) = delete;
};

} // namespace

int NestedLoop::exec(QDialog& dialog)
{
    const NestedLoopScope scope;
    return dialog.exec();
}

int NestedLoop::exec(QEventLoop& loop)
{
    const NestedLoopScope scope;
    return loop.exec();
}

void NestedLoop::runUntil(const std::function<bool()>& done)
{
    const NestedLoopScope scope;
    // Once the application was asked to exit, QEventLoop::exec() returns at once until the main
    // loop runs again: events are taken here one wait at a time instead.
    QEventLoop loop;
    while (!done())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
}

int NestedLoop::depth() { return g_depth; }
