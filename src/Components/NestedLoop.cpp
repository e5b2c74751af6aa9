#include "Components/NestedLoop.h"

#include "Components/UiLog.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <QTextDocumentFragment>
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
bool g_ending = false;

// A message box's text as a person would read it: some carry markup.
QString readable(const QString& text)
{
    return Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
}

// What a dialog would have said, for the log, and the answer nobody is there to give: a message
// box's escape button, else Cancel.
int answerUnasked(QDialog& dialog)
{
    QStringList said{dialog.windowTitle()};
    auto* box = qobject_cast<QMessageBox*>(&dialog);
    if (box) {
        for (const QString& text : {box->text(), box->informativeText()})
            if (!text.isEmpty())
                said << readable(text);
    }
    qCWarning(lcUi).noquote() << "Not shown, as the application is ending:" << said.join(QStringLiteral(" | "));
    QAbstractButton* safe = box ? box->escapeButton() : nullptr;
    if (box && !safe && box->buttons().size() == 1)
        safe = box->buttons().constFirst();
    if (safe)
        safe->click();
    else
        dialog.done(QDialog::Rejected);
    return dialog.result();
}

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
    if (g_ending)
        return answerUnasked(dialog);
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

void NestedLoop::setEnding(bool ending) { g_ending = ending; }

bool NestedLoop::isEnding() { return g_ending; }
