/*
 * Drives ApprovalSheet through the keyboard. A fixture gives the store's admin the PIN 1234 and
 * builds price-change requests whose perform and onCancel callbacks count their calls and keep the
 * reason passed. Each test opens a sheet and checks its named widgets and those counts.
 */
#include "Components/ApprovalSheet.h"

#include "Components/MessageLabel.h"
#include "Services/CheckoutTestStore.h"
#include "ViewModels/ApprovalRequest.h"
#include "ViewModels/ApprovalSheetViewModel.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

struct ApprovalSheetScreen : ::testing::Test {
    CheckoutTestStore s;
    int performed = 0;
    int cancelled = 0;
    QString reason;

    // Runs before each test, so 1234 is the admin's PIN and the 9999 typed below is not.
    void SetUp() override { s.env.authService().setPin(QStringLiteral("1234"), *s.admin); }

    ApprovalRequest request(bool needsPIN, bool askReason)
    {
        ApprovalRequest r;
        r.action = AuditAction::priceChange;
        r.summary = QStringLiteral("Rice: ₵120.00 → ₵110.00");
        r.needsPIN = needsPIN;
        r.askReason = askReason;
        // A reason is required exactly when one is asked for, which is why the first test expects
        // the field's placeholder to say required.
        r.reasonRequired = askReason;
        r.perform = [this](User*, const QString& why) {
            ++performed;
            reason = why;
        };
        r.onCancel = [this] { ++cancelled; };
        return r;
    }
    // Looks a child up by object name and gives null when the sheet has none, which the second
    // test relies on for the absent fields.
    template <class T> static T* find(const QWidget& root, const char* name) { return root.findChild<T*>(QString::fromLatin1(name)); }
};

TEST_F(ApprovalSheetScreen, AWrongPinStaysOpenAndTheRightOneApprovesOnReturn)
{
    ApprovalSheet sheet(request(true, true), &s.env);
    sheet.open();
    EXPECT_EQ(find<QLabel>(sheet, "approvalTitle")->text(), QStringLiteral("Approve a price change"));
    EXPECT_EQ(find<QLabel>(sheet, "approvalSummary")->text(), QStringLiteral("Rice: ₵120.00 → ₵110.00"));
    EXPECT_EQ(find<QPushButton>(sheet, "approveButton")->text(), QStringLiteral("Approve"));
    EXPECT_EQ(find<QLineEdit>(sheet, "approvalReasonField")->placeholderText(), QStringLiteral("Reason (required)"));
    auto* pin = find<QLineEdit>(sheet, "adminPinField");
    ASSERT_NE(pin, nullptr);
    EXPECT_EQ(pin->echoMode(), QLineEdit::Password);

    QTest::keyClicks(find<QLineEdit>(sheet, "approvalReasonField"), QStringLiteral("Dented tin "));
    QTest::keyClicks(pin, QStringLiteral("9999"));
    QTest::keyClick(pin, Qt::Key_Return);
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_EQ(find<MessageLabel>(sheet, "approvalErrorLabel")->message(), QStringLiteral("That isn't an admin's PIN. Ask an admin to enter theirs."));
    // A rejected PIN empties the field, so the right PIN is typed into an empty field.
    EXPECT_TRUE(pin->text().isEmpty());
    EXPECT_EQ(performed, 0);

    QTest::keyClicks(pin, QStringLiteral("1234"));
    QTest::keyClick(pin, Qt::Key_Return);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_EQ(performed, 1);
    // It was typed with a trailing space, so the sheet hands perform the reason trimmed.
    EXPECT_EQ(reason, QStringLiteral("Dented tin"));
}

TEST_F(ApprovalSheetScreen, WithoutAPinTheSheetOnlyConfirmsAndEscapeCancels)
{
    ApprovalSheet sheet(request(false, false), &s.env);
    sheet.open();
    EXPECT_EQ(find<QLineEdit>(sheet, "adminPinField"), nullptr);
    EXPECT_EQ(find<QLineEdit>(sheet, "approvalReasonField"), nullptr);
    EXPECT_EQ(find<QPushButton>(sheet, "approveButton")->text(), QStringLiteral("Continue"));
    EXPECT_EQ(find<QLabel>(sheet, "approvalSymbol")->property("symbol").toString(), QStringLiteral("tray.and.arrow.down.fill"));
    // Escape closes the sheet as a cancel, which calls onCancel once and never perform.
    QTest::keyClick(&sheet, Qt::Key_Escape);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(performed, 0);
}
