#pragma once

#include "Services/AccountMap.h"
#include "Services/AccountingFormat.h"
#include "Services/Journal.h"

#include <QByteArray>
#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

class AppEnvironment;
class AppSettings;

// The accounting export sheet's state and rules: the days and the layout chosen, the journals of
// those days (worked out again when the days, the records or the settings change), the status
// line, the preview and the export. The file's text is made only when it is exported.
class AccountingExportViewModel : public QObject {
    Q_OBJECT
public:
    // What the status line says, in the order it is chosen.
    enum class Status {
        nothingToExport,  // no journal in the days chosen
        notBalanced,      // a journal's debits and credits differ
        missingTaxRate,   // Xero needs a tax rate on every line and none is set
        paymentMismatch,  // payments differ from their sale lines by more than rounding
        ready,
    };

    // Starts with the last seven days up to now and the QuickBooks layout.
    explicit AccountingExportViewModel(AppEnvironment& environment, QObject* parent = nullptr);

    static QString explanation();
    // What the preview says of its tax lines when the pointer rests on it.
    static QString previewToolTip();

    QDate startDate() const { return m_startDate; }
    QDate endDate() const { return m_endDate; }
    AccountingFormat format() const { return m_format; }
    void setStartDate(const QDate& day);
    void setEndDate(const QDate& day);
    void setFormat(AccountingFormat format);
    // The clock's day moved on while the sheet is open (heard from a DayWatch): a period still
    // the last seven days moves to end on the new day, a To day still on today follows it; days
    // the person chose stay.
    void dayChanged(const QDate& before, const QDate& today);

    const std::vector<Journal>& journals() const { return m_journals; }
    // The store's names and codes (the defaults where it sets none).
    AccountMap accounts() const;
    // The tax rate written on Xero lines: the setting as stored, "Tax Exempt" without settings.
    QString xeroTaxRate() const;

    Status status() const;
    QString statusText() const;
    // "info.circle", "exclamationmark.triangle.fill" or "checkmark.seal.fill".
    QString statusSymbol() const;
    // The status is a warning (shown in red) rather than information.
    bool statusIsWarning() const;
    bool statusIsGood() const { return status() == Status::ready; }

    // Every journal balances; true when there is none.
    bool allBalanced() const;
    bool canExport() const;

    QStringList previewHeaders() const;
    std::vector<QStringList> previewRows() const;

    // "QuickBooks journals 2025-03-01 to 2025-03-07", without an extension.
    QString fileName() const;
    // The file as it would be saved now.
    QByteArray fileText() const;

    // Export CSV…: asks before saving journals whose payments do not match their sales, asks
    // for the file, writes it and shows a failure. Nothing is said when the file was saved or the
    // user cancelled. True when the file was written.
    bool exportCSV();
    // Account Names & Codes…: the main window goes to the settings.
    void showAccountSettings();

signals:
    void changed();

private:
    void recompute();
    AppSettings* settings() const;

    AppEnvironment& m_environment;
    QDate m_startDate;
    QDate m_endDate;
    AccountingFormat m_format = AccountingFormat::quickBooks;
    std::vector<Journal> m_journals;
};
