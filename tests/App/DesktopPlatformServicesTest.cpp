#include "App/DesktopPlatformServices.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

TEST(DesktopPlatformServices, AQuestionOffersItsOwnWayOut)
{
    DesktopPlatformServices desktop;
    struct Case {
        QString cancelLabel;
        QString choose;
        bool confirmed;
        QStringList buttons;
    };
    const std::vector<Case> cases{
        {QStringLiteral("Keep Order"), QStringLiteral("Keep Order"), false, {"Cancel Order", "Keep Order"}},
        {QStringLiteral("Keep Order"), QStringLiteral("Cancel Order"), true, {"Cancel Order", "Keep Order"}},
        {QString(), QStringLiteral("Cancel"), false, {"Cancel", "Cancel Order"}},
    };
    for (const Case& c : cases) {
        QStringList shown;
        // Once the question is open: read its buttons and press the one asked for. It is looked
        // for on every turn until it shows; a window that is not the question, or none after a
        // good while, is closed so that the test fails instead of waiting for ever.
        QTimer answer;
        answer.setInterval(5);
        int turns = 0;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            QWidget* open = QApplication::activeModalWidget();
            auto* box = qobject_cast<QMessageBox*>(open);
            if (!box && !open && ++turns < 2000)
                return;
            answer.stop();
            if (!box) {
                ADD_FAILURE() << c.choose.toStdString() << ": no question opened";
                if (open)
                    open->close();
                return;
            }
            QAbstractButton* chosen = nullptr;
            for (QAbstractButton* b : box->buttons()) {
                shown << b->text();
                if (b->text() == c.choose)
                    chosen = b;
            }
            if (chosen)
                chosen->click();
            else
                box->done(QMessageBox::Abort);
        });
        answer.start();
        const QString title = QStringLiteral("Cancel PO-0001?");
        const bool confirmed = c.cancelLabel.isEmpty()
            ? desktop.confirm(title, title, QStringLiteral("Cancel Order"), true)
            : desktop.confirm(title, title, QStringLiteral("Cancel Order"), true, c.cancelLabel);
        EXPECT_EQ(confirmed, c.confirmed) << c.choose.toStdString();
        shown.sort();
        EXPECT_EQ(shown, c.buttons) << c.choose.toStdString();
    }
}
