#pragma once

#include <QDialog>

class AccountingExportViewModel;
class AppEnvironment;
class EmptyStateView;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableWidget;

// The sheet in which an administrator saves the daily journals of a range of days as one CSV
// file for QuickBooks or Xero: layout and days, a status line, the preview of every journal line
// with each day's totals, and Export CSV…, Close and the way to the account names and codes.
class AccountingExportSheet : public QDialog {
    Q_OBJECT
public:
    explicit AccountingExportSheet(AppEnvironment& environment, QWidget* parent = nullptr);

    // Opens a new sheet over `parent`; it removes itself when closed.
    static AccountingExportSheet* present(AppEnvironment& environment, QWidget* parent);

    AccountingExportViewModel& viewModel() const { return *m_viewModel; }

private:
    void sync();
    void showPreview();

    AccountingExportViewModel* m_viewModel;
    QComboBox* m_formatPicker;
    QDateEdit* m_startDate;
    QDateEdit* m_endDate;
    QLabel* m_statusIcon;
    QLabel* m_statusText;
    QStackedWidget* m_preview;
    EmptyStateView* m_noRows;
    QTableWidget* m_table;
    QPushButton* m_exportButton;
};
