#pragma once

#include <QWidget>

class AppEnvironment;
class CaptionLabel;
class EmptyStateView;
class MessageLabel;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QStackedWidget;
class ReportTable;
class ReportsViewModel;
class SessionStore;

// The reports screen: pick one of the nineteen reports and its day or period, read it as a table,
// save it as CSV or PDF, and open the accounting export.
class ReportsView : public QWidget {
    Q_OBJECT
public:
    ReportsView(AppEnvironment* environment, SessionStore* session, QWidget* parent = nullptr);

    ReportsViewModel& viewModel() const { return *m_viewModel; }

public slots:
    void refresh();
    void exportCSV();
    void exportPDF();
    void openAccountingExport();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void scheduleRefresh();
    void showExportResult(const QString& title, bool saved, const QString& path);

    AppEnvironment* m_environment;
    SessionStore* m_session;
    ReportsViewModel* m_viewModel;
    QComboBox* m_picker;
    QStackedWidget* m_dateControls;
    QDateEdit* m_reportDay;
    QDateEdit* m_from;
    QDateEdit* m_to;
    QLabel* m_currentStock;
    QLabel* m_asOfToday;
    QWidget* m_dayControls;
    QWidget* m_periodControls;
    QLabel* m_titleLine;
    CaptionLabel* m_detailLine;
    MessageLabel* m_error;
    QStackedWidget* m_body;
    ReportTable* m_table;
    EmptyStateView* m_notAllowed;
    bool m_refreshPending = false;
};
