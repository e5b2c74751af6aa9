/*
 * Tests the approval sheet view model, which guards an action behind an admin PIN, a reason or
 * both, then runs the request's perform callback or its onCancel. ApprovalSheetFixture gives the
 * administrator the PIN 1234. It builds requests whose callbacks count their runs and record the
 * approver and the reason. approve checks the reason before the PIN and clears the typed PIN when
 * it fails. finished(true) is emitted after perform returns, and cancel emits finished(false).
 */
#include "ViewModels/ApprovalSheetViewModel.h"

#include "Services/CheckoutTestStore.h"
#include "Services/SalesError.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

// A store whose administrator has the PIN 1234, and a request that counts its runs.
struct ApprovalSheetFixture : ::testing::Test {
    CheckoutTestStore s;
    int performed = 0;
    int cancelled = 0;
    User* approver = nullptr;
    // Starts as a marker that can't be mistaken for an empty reason, so a test can tell perform
    // ran with an empty reason.
    QString reason = QStringLiteral("<not run>");

    void SetUp() override { s.env.authService().setPin(QStringLiteral("1234"), *s.admin); }

    ApprovalRequest request(bool needsPIN, bool askReason, bool reasonRequired)
    {
        ApprovalRequest r;
        r.action = AuditAction::noSale;
        r.summary = QStringLiteral("Opens the cash drawer without a sale.");
        r.needsPIN = needsPIN;
        r.askReason = askReason;
        r.reasonRequired = reasonRequired;
        r.perform = [this](User* who, const QString& why) {
            ++performed;
            approver = who;
            reason = why;
        };
        r.onCancel = [this] { ++cancelled; };
        return r;
    }
};

TEST_F(ApprovalSheetFixture, AMissingReasonIsReportedBeforeThePin)
{
    ApprovalSheetViewModel vm(request(true, true, true), &s.env);
    QSignalSpy finished(&vm, &ApprovalSheetViewModel::finished);
    vm.setPin(QStringLiteral("9999"));
    // A reason made only of whitespace counts as missing.
    vm.setReason(QStringLiteral(" \n "));
    EXPECT_FALSE(vm.approve());
    EXPECT_EQ(vm.errorMessage(), QStringLiteral("Enter a reason."));
    EXPECT_TRUE(vm.pin().isEmpty());
    // The PIN is cleared, but the reason is kept as typed.
    EXPECT_EQ(vm.reason(), QStringLiteral(" \n "));
    EXPECT_EQ(performed, 0);
    EXPECT_EQ(finished.count(), 0);
}

TEST_F(ApprovalSheetFixture, AWrongPinThenTheRightOne)
{
    ApprovalSheetViewModel vm(request(true, true, false), &s.env);
    EXPECT_EQ(vm.title(), QStringLiteral("Open the cash drawer (No Sale)"));
    EXPECT_EQ(vm.symbol(), QStringLiteral("person.badge.key.fill"));
    EXPECT_EQ(vm.approveLabel(), QStringLiteral("Approve"));
    EXPECT_EQ(vm.reasonPlaceholder(), QStringLiteral("Reason (optional)"));
    QSignalSpy finished(&vm, &ApprovalSheetViewModel::finished);
    vm.setPin(QStringLiteral("4321"));
    EXPECT_FALSE(vm.approve());
    EXPECT_EQ(vm.errorMessage(), QStringLiteral("That isn't an admin's PIN. Ask an admin to enter theirs."));
    EXPECT_TRUE(vm.pin().isEmpty());
    vm.setPin(QStringLiteral("1234"));
    vm.setReason(QStringLiteral("  Change for a customer\n"));
    EXPECT_TRUE(vm.approve());
    EXPECT_EQ(performed, 1);
    EXPECT_EQ(approver, s.admin);
    // perform receives the admin who owns the PIN and the reason with its whitespace trimmed.
    EXPECT_EQ(reason, QStringLiteral("Change for a customer"));
    ASSERT_EQ(finished.count(), 1);
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    EXPECT_EQ(cancelled, 0);
}

TEST_F(ApprovalSheetFixture, WithoutAPinOnlyTheReasonIsAsked)
{
    ApprovalSheetViewModel vm(request(false, true, true), &s.env);
    EXPECT_EQ(vm.symbol(), QStringLiteral("tray.and.arrow.down.fill"));
    EXPECT_EQ(vm.approveLabel(), QStringLiteral("Continue"));
    EXPECT_EQ(vm.reasonPlaceholder(), QStringLiteral("Reason (required)"));
    EXPECT_FALSE(vm.approve());
    EXPECT_EQ(vm.errorMessage(), QStringLiteral("Enter a reason."));
    vm.setReason(QStringLiteral("Float top-up"));
    EXPECT_TRUE(vm.approve());
    // Without a PIN, no approver is passed.
    EXPECT_EQ(approver, nullptr);

    ApprovalSheetViewModel noReason(request(false, false, false), &s.env);
    noReason.setReason(QStringLiteral("typed anyway"));
    EXPECT_TRUE(noReason.approve());
    // When no reason is asked for, perform gets an empty reason even though one was typed.
    EXPECT_TRUE(reason.isEmpty());
}

TEST_F(ApprovalSheetFixture, AFailingActionKeepsTheSheetOpenWithItsMessage)
{
    ApprovalRequest r = request(true, false, false);
    // perform throws a SalesError. Its text becomes the error message, and the sheet does not
    // finish.
    r.perform = [](User*, const QString&) { throw SalesError(SalesError::Kind::voidAlreadyVoided); };
    ApprovalSheetViewModel vm(r, &s.env);
    QSignalSpy finished(&vm, &ApprovalSheetViewModel::finished);
    vm.setPin(QStringLiteral("1234"));
    EXPECT_FALSE(vm.approve());
    EXPECT_EQ(vm.errorMessage(), QStringLiteral("This sale is already voided."));
    EXPECT_TRUE(vm.pin().isEmpty());
    EXPECT_EQ(finished.count(), 0);
}

TEST_F(ApprovalSheetFixture, CancelAndAMissingEnvironment)
{
    ApprovalSheetViewModel vm(request(true, true, true), &s.env);
    QSignalSpy finished(&vm, &ApprovalSheetViewModel::finished);
    vm.cancel();
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(performed, 0);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_FALSE(finished.at(0).at(0).toBool());

    // Without an environment, approve fails with no message and does not run perform.
    ApprovalSheetViewModel detached(request(false, false, false), nullptr);
    EXPECT_FALSE(detached.approve());
    EXPECT_FALSE(detached.errorMessage().has_value());
    EXPECT_EQ(performed, 0);
    // Each ApprovalRequest gets its own id when it is constructed.
    EXPECT_NE(request(false, false, false).id, request(false, false, false).id);
}
