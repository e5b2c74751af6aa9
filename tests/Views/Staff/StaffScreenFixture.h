#pragma once

#include "Services/PlatformServices.h"
#include "ViewModels/AppointmentTestStore.h"
#include "support/ScreenTestSupport.h"

#include <QComboBox>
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
struct StaffScreenFixture : AppointmentTestStore, ScreenTest {
    StaffScreenPresenter presenter;

    StaffScreenFixture() { env.setMessagePresenter(&presenter); }

    void settle() { ScreenTest::settle(ctx); }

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
