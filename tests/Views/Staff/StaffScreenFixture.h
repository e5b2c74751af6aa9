#pragma once

#include "Services/PlatformServices.h"
#include "ViewModels/AppointmentTestStore.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

// Answers confirmations as told and records them.
class StaffScreenPresenter : public MessagePresenter {
public:
    void showMessage(const QString& title, const QString& message) override { messages << title + QStringLiteral(": ") + message; }
    bool confirm(const QString& title, const QString& message, const QString& confirmLabel, bool) override
    {
        confirmations << title + QStringLiteral(" | ") + message + QStringLiteral(" | ") + confirmLabel;
        return confirmAnswer;
    }

    bool confirmAnswer = true;
    QStringList messages;
    QStringList confirmations;
};

// The appointment store for the staff and appointment screens, with confirmations faked.
struct StaffScreenFixture : AppointmentTestStore {
    StaffScreenPresenter presenter;

    StaffScreenFixture() { env.setMessagePresenter(&presenter); }

    // Lets the screens see what changed, as the next turns of the event loop would.
    void settle()
    {
        ctx.flushChangeNotifications();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    static void show(QWidget& w)
    {
        w.resize(1200, 800);
        w.show();
        QApplication::setActiveWindow(&w);
        (void)QTest::qWaitForWindowActive(&w);
    }

    template <class T> static T* find(const QWidget* root, const char* name) { return root->findChild<T*>(QString::fromLatin1(name)); }

    static QString text(const QWidget* root, const char* name)
    {
        auto* label = find<QLabel>(root, name);
        return label ? label->text() : QStringLiteral("<none>");
    }

    // Picks an entry of a closed picker with the arrow keys, as a person using the keyboard does.
    static void choose(QComboBox* picker, const QString& entry)
    {
        const int target = picker->findText(entry);
        ASSERT_GE(target, 0) << entry.toStdString();
        picker->setFocus();
        for (int guard = 0; picker->currentIndex() != target && guard < 100; ++guard)
            QTest::keyClick(picker, picker->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_EQ(picker->currentIndex(), target);
    }
};
