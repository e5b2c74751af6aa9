/*
 * Tests the first-run setup screen, both inside the root view and on its own, using a shell
 * harness whose store holds no users. One test fills every field from the keyboard and expects the
 * root view to move to navigation with a signed-in administrator and a trimmed business name.
 * Another feeds failing input and expects an error label with no user written. The last checks the
 * texts and field settings, and that the restore button reports through a platform message until
 * the bus is given a restore handler.
 */
#include "App/ShellHarness.h"
#include "Views/Navigation/FirstRunSetupView.h"
#include "Views/Navigation/RootView.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Finds a line edit by object name among all descendants of the widget; it returns null when none
// matches, which the texts test checks for each field before use.
QLineEdit* field(QWidget& root, const char* name) { return root.findChild<QLineEdit*>(QString::fromLatin1(name)); }

} // namespace

TEST(FirstRunSetupView, KeyboardAloneCreatesTheAdministratorAndOpensTheNavigation)
{
    ShellHarness h;
    RootView root(*h.environment, h.session, h.bus);
    showActive(root);
    ASSERT_EQ(root.screen(), RootScreen::firstRun);
    ASSERT_EQ(QApplication::focusWidget(), field(root, "businessNameField"));

    // Business name, then Tab through the admin fields; Return in the last one creates.
    typeIntoFocus(QStringLiteral("  Kofi's Corner  "));
    // Each Tab moves focus to the next field, so these four strings must follow the tab order:
    // name, username, password, confirmation. The username is typed padded and capitalised, and
    // the session later reports it trimmed and lowercase.
    for (const char* text : {"Kofi Mensah", " Kofi ", "secret1", "secret1"}) {
        pressOnFocus(Qt::Key_Tab);
        typeIntoFocus(QString::fromLatin1(text));
    }
    // Reading the confirmation field shows the last Tab landed there, so the Return below is
    // pressed in it.
    EXPECT_EQ(field(root, "confirmPasswordField")->text(), QStringLiteral("secret1"));
    pressOnFocus(Qt::Key_Return);

    EXPECT_EQ(root.screen(), RootScreen::mainNavigation);
    ASSERT_NE(h.session.currentUser(), nullptr);
    EXPECT_EQ(h.session.currentUser()->username(), QStringLiteral("kofi"));
    EXPECT_TRUE(h.session.isAdmin());
    ASSERT_NE(h.session.settings(), nullptr);
    // The spaces typed around the business name are gone from the stored settings.
    EXPECT_EQ(h.session.settings()->businessName(), QStringLiteral("Kofi's Corner"));
    EXPECT_EQ(h.context().count<User>(), 1);
}

TEST(FirstRunSetupView, ShowsTheFirstFailingCheckAndWritesNothing)
{
    struct Case {
        const char* business;
        const char* name;
        const char* username;
        const char* password;
        const char* confirm;
        const char* message;
    };
    // Each case fails only at its first check: all blank; a whitespace-only business name, which
    // counts as blank; a five-character password; and two six-character passwords that differ.
    const Case cases[]{
        {"", "", "", "", "", "Enter a business name, your name, and a username."},
        {"   ", "Ama", "ama", "secret1", "secret1", "Enter a business name, your name, and a username."},
        {"Shop", "Ama", "ama", "12345", "12345", "Password must be at least 6 characters."},
        {"Shop", "Ama", "ama", "123456", "123457", "Passwords don't match."},
    };
    for (const auto& c : cases) {
        // Each case gets its own harness and view, so the zero counts below measure only that
        // case's attempt.
        ShellHarness h;
        FirstRunSetupView view(h.environment.get(), h.session, &h.bus);
        showActive(view);
        QTest::keyClicks(field(view, "businessNameField"), QString::fromLatin1(c.business));
        QTest::keyClicks(field(view, "adminNameField"), QString::fromLatin1(c.name));
        QTest::keyClicks(field(view, "adminUsernameField"), QString::fromLatin1(c.username));
        QTest::keyClicks(field(view, "adminPasswordField"), QString::fromLatin1(c.password));
        QTest::keyClicks(field(view, "confirmPasswordField"), QString::fromLatin1(c.confirm));
        // Return is sent to the name field, not the confirmation field, and the checks below show
        // the form was still submitted.
        QTest::keyClick(field(view, "adminNameField"), Qt::Key_Return);

        auto* error = view.findChild<QLabel*>(QStringLiteral("firstRunErrorLabel"));
        EXPECT_TRUE(error->isVisible()) << c.message;
        EXPECT_EQ(error->text(), QString::fromUtf8(c.message));
        EXPECT_EQ(h.context().count<User>(), 0);
        EXPECT_EQ(h.session.currentUser(), nullptr);
    }
}

TEST(FirstRunSetupView, ShowsItsTextsAndOffersRestore)
{
    ShellHarness h;
    FirstRunSetupView view(h.environment.get(), h.session, &h.bus);
    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("firstRunTitle"))->text(), QStringLiteral("Welcome to Merovant"));
    // Gathers the text of every descendant label, so headings can be found without knowing their
    // object names.
    const QStringList labels = [&] {
        QStringList all;
        for (auto* l : view.findChildren<QLabel*>())
            all << l->text();
        return all;
    }();
    EXPECT_TRUE(labels.contains(QStringLiteral("Your Admin Account")));
    EXPECT_TRUE(labels.contains(QStringLiteral("Moving from another computer?")));
    for (const char* name : {"businessNameField", "adminNameField", "adminUsernameField", "adminPasswordField", "confirmPasswordField"})
        ASSERT_NE(field(view, name), nullptr) << name;
    EXPECT_EQ(field(view, "adminPasswordField")->placeholderText(), QStringLiteral("Password (6+ characters)"));
    EXPECT_EQ(field(view, "adminPasswordField")->echoMode(), QLineEdit::Password);
    auto* create = view.findChild<QPushButton*>(QStringLiteral("createAccountButton"));
    // A single ampersand in a button text marks a mnemonic, so the button holds a doubled one;
    // undoing the doubling compares against what is shown.
    EXPECT_EQ(create->text().replace(QStringLiteral("&&"), QStringLiteral("&")), QStringLiteral("Create Account & Continue"));
    EXPECT_TRUE(create->isDefault());

    // Until backups can be restored, the button says so instead of doing nothing.
    auto* restore = view.findChild<QPushButton*>(QStringLiteral("restoreBackupButton"));
    EXPECT_EQ(restore->text(), QStringLiteral("Restore from Backup\u2026"));
    QTest::mouseClick(restore, Qt::LeftButton);
    // With no restore handler set on the bus, one click yields exactly one platform message.
    ASSERT_EQ(h.platform.messages.size(), 1);
    EXPECT_TRUE(h.platform.messages.first().contains(QStringLiteral("not available yet")));

    // Once the root view serves restoring, the button runs it.
    int restores = 0;
    // Once a handler is set, the click runs it and adds no message, so the count stays at one.
    h.bus.setRestoreFromBackup([&] { ++restores; });
    QTest::mouseClick(restore, Qt::LeftButton);
    EXPECT_EQ(restores, 1);
    EXPECT_EQ(h.platform.messages.size(), 1);
}
