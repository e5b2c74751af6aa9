/*
 * Shows the application's file dialogs, message boxes, confirmations and alerts over the main
 * window (`m_parent`, null until `setParentWindow`), each run through `NestedLoop::exec`, and
 * opens URLs through `QDesktopServices`. A relaunch happens in two steps. `relaunch` or
 * `relaunchRemovingStore` only records the request in `m_pending`, marks the application as ending
 * and quits the event loop. Later, the caller passes `pendingRelaunch()` to the static
 * `finishRelaunch`, which deletes a replaced store and starts this executable again.
 */
#include "App/DesktopPlatformServices.h"

#include "Components/NestedLoop.h"
#include "Services/FileDialogDefaults.h"
#include "Services/StoreFiles.h"
#include "Utilities/Brand.h"
#include "Utilities/FileIO.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QTextDocument>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>

namespace {

// The file or folder chosen in the dialog, none when it was cancelled.
std::optional<QString> chosenPath(QFileDialog& dialog)
{
    // Cancelling, an empty selection and an empty first path all come back as nullopt, so callers
    // never receive an empty string.
    if (NestedLoop::exec(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty() || dialog.selectedFiles().constFirst().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace

std::optional<QString> DesktopPlatformServices::chooseFileToOpen(const QString& title, const QStringList& filters)
{
    // The constructor takes every filter in one string, with entries separated by ";;".
    QFileDialog dialog(m_parent, title, FileDialogDefaults::startFolder(), filters.join(QStringLiteral(";;")));
    dialog.setFileMode(QFileDialog::ExistingFile);
    return chosenPath(dialog);
}

std::optional<QString> DesktopPlatformServices::chooseFileToSave(const QString& title, const QString& suggestedName,
                                                                 const QStringList& filters)
{
    // The dialog opens on a path that `FileDialogDefaults` builds from the default folder and the
    // suggested name.
    const QString start = FileDialogDefaults::proposedPath(FileDialogDefaults::startFolder(), suggestedName);
    QFileDialog dialog(m_parent, title, start, filters.join(QStringLiteral(";;")));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile accepts a name that does not exist yet, which saving needs.
    dialog.setFileMode(QFileDialog::AnyFile);
    return chosenPath(dialog);
}

std::optional<QString> DesktopPlatformServices::chooseFolder(const QString& title)
{
    QFileDialog dialog(m_parent, title, FileDialogDefaults::startFolder());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return chosenPath(dialog);
}

std::optional<QString> DesktopPlatformServices::chooseFolderIn(const QString& title, const QString& prompt, const QString& startFolder)
{
    QFileDialog dialog(m_parent, title, startFolder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // The Accept button shows `prompt` in place of its usual label.
    dialog.setLabelText(QFileDialog::Accept, prompt);
    return chosenPath(dialog);
}

std::optional<QString> DesktopPlatformServices::chooseFileToOpenIn(const QString& title, const QString& prompt, const QStringList& filters,
                                                                   const QString& startFolder)
{
    QFileDialog dialog(m_parent, title, startFolder);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(filters);
    dialog.setLabelText(QFileDialog::Accept, prompt);
    return chosenPath(dialog);
}

// Returns the index of the clicked button in the order of `alert.buttons` (0 for the lone "OK").
// Escape counts as a click on the safe button. The result is -1 when no listed button was clicked.
int DesktopPlatformServices::showAlert(const Alert& alert)
{
    QMessageBox::Icon icon = QMessageBox::Warning;
    if (alert.style == Alert::Style::informational)
        icon = QMessageBox::Information;
    else if (alert.style == Alert::Style::critical)
        icon = QMessageBox::Critical;
    QMessageBox box(icon, Brand::productName(), QString(), QMessageBox::NoButton, m_parent);
    // Names and paths are shown as typed, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(alert.title);
    // With a followed text, its current `read()` replaces `alert.text`. `convertFromPlainText`
    // escapes the text as HTML and keeps its line breaks.
    box.setInformativeText(Qt::convertFromPlainText(alert.followedText ? alert.followedText.read() : alert.text, Qt::WhiteSpaceNormal));
    // Each time the follower calls back, the informative text is rebuilt from a fresh `read()`
    // while the box is open.
    if (alert.followedText && alert.followedText.follow)
        alert.followedText.follow(&box, [&box, read = alert.followedText.read] {
            box.setInformativeText(Qt::convertFromPlainText(read(), Qt::WhiteSpaceNormal));
        });
    // Falls back to a lone "OK" so `buttons` is never empty and `buttons[safe]` below always
    // exists.
    const QStringList titles = alert.buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : alert.buttons;
    QList<QPushButton*> buttons;
    for (const QString& title : titles)
        buttons << box.addButton(title, QMessageBox::ActionRole);
    // Escape takes the safe choice, the one Return takes; with none, the first button.
    const int safe = alert.defaultButton >= 0 && alert.defaultButton < buttons.size() ? alert.defaultButton : 0;
    // Example: with buttons {"Keep", "Delete"}, a `defaultButton` of 0 makes "Keep" the button for
    // both Return and Escape. A `defaultButton` of -1 or 5 leaves no default, sends Escape to
    // "Keep", and turns off auto-default so Return presses no focused button.
    if (alert.defaultButton >= 0 && alert.defaultButton < buttons.size())
        box.setDefaultButton(buttons[alert.defaultButton]);
    else
        for (QPushButton* b : buttons)
            b->setAutoDefault(false);
    box.setEscapeButton(buttons[safe]);
    NestedLoop::exec(box);
    return int(buttons.indexOf(qobject_cast<QPushButton*>(box.clickedButton())));
}

void DesktopPlatformServices::showMessage(const QString& title, const QString& message)
{
    // The one OK button is pressed by both Return and Escape.
    QMessageBox box(QMessageBox::NoIcon, title, message, QMessageBox::Ok, m_parent);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    NestedLoop::exec(box);
}

bool DesktopPlatformServices::confirm(const QString& title, const QString& message, const QString& confirmLabel, bool destructive)
{
    // An empty cancel label gives the standard Cancel button.
    return confirm(title, message, confirmLabel, destructive, QString());
}

bool DesktopPlatformServices::confirm(const QString& title, const QString& message, const QString& confirmLabel, bool destructive,
                                      const QString& cancelLabel)
{
    return ask(title, message, confirmLabel, destructive, cancelLabel, nullptr);
}

bool DesktopPlatformServices::confirmFollowing(const QString& title, const FollowedText& message, const QString& confirmLabel,
                                               bool destructive)
{
    // Opens with the message's current text, then keeps it up to date through `follow`.
    return ask(title, message.read(), confirmLabel, destructive, QString(), &message);
}

// Returns true only when the confirm button was clicked; Escape or closing the box means Cancel
// and returns false.
bool DesktopPlatformServices::ask(const QString& title, const QString& message, const QString& confirmLabel, bool destructive,
                                  const QString& cancelLabel, const FollowedText* followed)
{
    QMessageBox box(destructive ? QMessageBox::Warning : QMessageBox::Question, title, message, QMessageBox::NoButton, m_parent);
    // While it is open, it says what is so now.
    if (followed && followed->follow)
        followed->follow(&box, [&box, read = followed->read] { box.setText(read()); });
    QPushButton* ok = box.addButton(confirmLabel, destructive ? QMessageBox::DestructiveRole : QMessageBox::AcceptRole);
    // With no cancel label, the standard Cancel button is used; otherwise a custom button in the
    // reject role.
    QPushButton* cancel = cancelLabel.isEmpty() ? box.addButton(QMessageBox::Cancel) : box.addButton(cancelLabel, QMessageBox::RejectRole);
    // A destructive choice is never the default: Return cancels it.
    box.setDefaultButton(destructive ? cancel : ok);
    box.setEscapeButton(cancel);
    NestedLoop::exec(box);
    return box.clickedButton() == ok;
}

// Returns whatever `openUrl` reports, which is false when no handler took the URL.
bool DesktopPlatformServices::open(const QUrl& url) { return QDesktopServices::openUrl(url); }

void DesktopPlatformServices::relaunch()
{
    // No process starts here; `finishRelaunch` reads this flag after the event loop has ended.
    m_pending.requested = true;
    // This copy is ending: what comes of a backup under way meanwhile goes to the log.
    NestedLoop::setEnding(true);
    QCoreApplication::quit();
}

void DesktopPlatformServices::relaunchRemovingStore(const QString& storeFile)
{
    // Set before `relaunch`, so the pending record carries both the file and the request when the
    // loop quits.
    m_pending.removeStore = storeFile;
    relaunch();
}

void DesktopPlatformServices::finishRelaunch(const PendingRelaunch& pending)
{
    // Deletion comes first so the new process never finds the replaced store's files. A default
    // `PendingRelaunch` deletes and starts nothing.
    if (!pending.removeStore.isEmpty())
        StoreFiles::remove(pending.removeStore, FileIO::system());
    // The new process opens whichever store the registry now names.
    if (pending.requested)
        QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
}
