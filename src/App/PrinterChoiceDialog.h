#pragma once

#include "Services/PrinterDirectory.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class MessageLabel;
class QComboBox;
class QPushButton;
class QSpinBox;

// The print dialog: a printer, the copies, or "Save as PDF File…". It opens at once and lists the
// printers when the printing system has answered (asked away from the window's thread); meanwhile
// it says "Looking for printers…", and afterwards what went wrong when the list could not be had.
// Saving as a file is offered all along.
class PrinterChoiceDialog : public QDialog {
    Q_OBJECT
public:
    // `list` asks for the printers and answers on this thread. Once listed, the first of `offered`
    // that the system has is chosen, else the system's default printer, else the first by name.
    using ListPrinters = std::function<void(QObject* receiver, PrinterLookups::Listed listed)>;
    PrinterChoiceDialog(const QString& jobTitle, const QStringList& offered, const ListPrinters& list, QWidget* parent = nullptr);

    // Which of the printers is offered first, as above; 0 when there are none.
    static std::size_t offeredIndex(const std::vector<InstalledPrinter>& printers, const QStringList& offered);

    // The chosen printer's queue; empty when the file is chosen or nothing yet.
    QString queue() const;
    bool savesToFile() const;
    int copies() const;

    static QString lookingText() { return QStringLiteral("Looking for printers…"); }
    static QString fileEntryText() { return QStringLiteral("Save as PDF File…"); }

private:
    void showPrinters(const std::vector<InstalledPrinter>& printers, const std::optional<QString>& problem);
    void choiceChanged();

    QStringList m_offered;
    QComboBox* m_picker = nullptr;
    MessageLabel* m_status = nullptr;
    QSpinBox* m_copies = nullptr;
    QPushButton* m_print = nullptr;
};
