#include "Components/NestedLoop.h"

#include "App/DesktopPlatformServices.h"
#include "Sources/ProjectSources.h"
#include "support/ScreenTestSupport.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

namespace {

// The source's code with its comments blanked, line for line.
QString codeOnly(const QString& text)
{
    QString code = text;
    for (qsizetype i = 0; i + 1 < code.size(); ++i) {
        if (code[i] == u'/' && code[i + 1] == u'/') {
            while (i < code.size() && code[i] != u'\n')
                code[i++] = u' ';
        } else if (code[i] == u'/' && code[i + 1] == u'*') {
            while (i < code.size() && !(code[i] == u'*' && i + 1 < code.size() && code[i + 1] == u'/')) {
                if (code[i] != u'\n')
                    code[i] = u' ';
                ++i;
            }
            if (i + 1 < code.size())
                code[i] = code[i + 1] = u' ';
        }
    }
    return code;
}

} // namespace

// A question on screen (a real message box, run as the application runs it) while what asked it
// is ended from the event loop, as a sign-out, another screen or the end of an import do: the
// asker is still whole when the question returns, hidden, and goes at the next turn.
TEST(NestedLoop, WhatIsEndedWhileAQuestionIsOpenGoesOnlyOnceItHasReturned)
{
    DesktopPlatformServices desktop;
    struct Case {
        const char* what;
        std::function<void(DesktopPlatformServices&)> ask;
    };
    const std::vector<Case> cases{
        {"a message", [](DesktopPlatformServices& d) { d.showMessage(QStringLiteral("Import Products"), QStringLiteral("Done.")); }},
        {"a confirmation", [](DesktopPlatformServices& d) {
             d.confirm(QStringLiteral("Delete?"), QStringLiteral("Delete it?"), QStringLiteral("Delete"), true);
         }},
        {"a wait", [](DesktopPlatformServices&) {
             QEventLoop loop;
             QTimer::singleShot(0, &loop, [&loop] { QTimer::singleShot(0, &loop, &QEventLoop::quit); });
             NestedLoop::exec(loop);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* asker = new QWidget;
        auto* row = new QWidget(asker);
        asker->show();
        QPointer<QWidget> askerAlive(asker);
        QPointer<QWidget> rowAlive(row);
        bool askerWholeInside = false;
        std::optional<ModalCloser> answer;
        // Inside the question's loop: the asker is ended, then a later turn looks and answers.
        QTimer::singleShot(0, [&] {
            EXPECT_EQ(NestedLoop::depth(), 1);
            asker->deleteLater();
            QTimer::singleShot(0, [&] {
                askerWholeInside = askerAlive && rowAlive;
                answer.emplace();
            });
        });
        c.ask(desktop);
        EXPECT_TRUE(askerWholeInside) << "nothing is deleted under a nested loop";
        ASSERT_TRUE(askerAlive) << "the asker is whole when the question returns";
        EXPECT_TRUE(rowAlive);
        EXPECT_FALSE(asker->isVisible()) << "what goes is not left on screen";
        EXPECT_EQ(NestedLoop::depth(), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(askerAlive) << "and it goes at the next turn";
        EXPECT_FALSE(rowAlive);
    }
}

// No code turns the event loop from inside a handler except through NestedLoop: no
// processEvents(), no QProgressDialog (its setValue() does), no exec() of a dialog, loop or menu
// of its own, no static dialog of Qt's.
TEST(NestedLoop, EveryNestedLoopOfTheApplicationRunsThroughIt)
{
    const std::vector<QRegularExpression> forbidden{
        QRegularExpression(QStringLiteral("\\bprocessEvents\\s*\\(")),
        QRegularExpression(QStringLiteral("\\bQProgressDialog\\b")),
        QRegularExpression(QStringLiteral("(\\.|->)\\s*exec\\s*\\(")),
        QRegularExpression(QStringLiteral("\\bQ(MessageBox|FileDialog|InputDialog|ColorDialog|FontDialog)::"
                                          "(information|warning|critical|question|about|get\\w*)\\s*\\(")),
    };
    QStringList found;
    int files = 0;
    for (const auto& [relative, text] : projectSources({QStringLiteral("src")})) {
        // The one place nested loops run; the store's own exec() runs SQL.
        if (relative.startsWith(QStringLiteral("src/Components/NestedLoop.")) || relative.startsWith(QStringLiteral("src/Persistence/")))
            continue;
        ++files;
        const QStringList lines = codeOnly(text).split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i)
            for (const QRegularExpression& rule : forbidden)
                if (rule.match(lines[i]).hasMatch())
                    found << QStringLiteral("%1:%2: %3").arg(relative).arg(i + 1).arg(lines[i].trimmed());
    }
    EXPECT_GT(files, 100);
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}
