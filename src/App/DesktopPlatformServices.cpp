#include "App/DesktopPlatformServices.h"

#include "Services/FileDialogDefaults.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>

std::optional<QString> DesktopPlatformServices::chooseFileToOpen(const QString& title, const QStringList& filters)
{
    const QString path = QFileDialog::getOpenFileName(m_parent, title, FileDialogDefaults::startFolder(), filters.join(QStringLiteral(";;")));
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<QString> DesktopPlatformServices::chooseFileToSave(const QString& title, const QString& suggestedName,
                                                                 const QStringList& filters)
{
    const QString start = FileDialogDefaults::proposedPath(FileDialogDefaults::startFolder(), suggestedName);
    const QString path = QFileDialog::getSaveFileName(m_parent, title, start, filters.join(QStringLiteral(";;")));
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

std::optional<QString> DesktopPlatformServices::chooseFolder(const QString& title)
{
    const QString path = QFileDialog::getExistingDirectory(m_parent, title, FileDialogDefaults::startFolder());
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

void DesktopPlatformServices::showMessage(const QString& title, const QString& message)
{
    QMessageBox box(QMessageBox::NoIcon, title, message, QMessageBox::Ok, m_parent);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
}

bool DesktopPlatformServices::confirm(const QString& title, const QString& message, const QString& confirmLabel, bool destructive)
{
    QMessageBox box(destructive ? QMessageBox::Warning : QMessageBox::Question, title, message, QMessageBox::NoButton, m_parent);
    QPushButton* ok = box.addButton(confirmLabel, destructive ? QMessageBox::DestructiveRole : QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    // A destructive choice is never the default: Return cancels it.
    box.setDefaultButton(destructive ? cancel : ok);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == ok;
}

bool DesktopPlatformServices::open(const QUrl& url) { return QDesktopServices::openUrl(url); }

void DesktopPlatformServices::relaunch()
{
    // The new process opens whichever store the registry now names.
    QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
    QCoreApplication::quit();
}
