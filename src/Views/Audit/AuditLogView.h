#pragma once

#include <QWidget>

class AppEnvironment;
class AuditLogViewModel;
class EmptyStateView;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QTableView;

// The audit log: every guarded action of the chosen days with who approved it, filtered by
// action and text, and exported as CSV or PDF. It only reads; it follows new entries as they are
// saved, changing its rows in place, so a chosen entry stays chosen.
class AuditLogView : public QWidget {
    Q_OBJECT
public:
    // Without an environment the table stays empty and the exports do nothing.
    explicit AuditLogView(AppEnvironment* environment, QWidget* parent = nullptr);

    AuditLogViewModel& viewModel() const { return *m_viewModel; }

public slots:
    void exportCSV();
    void exportPDF();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showRows();
    void fitColumns();
    void exportTo(const QString& caption, const QString& extension, const QString& filter, bool pdf);

    AppEnvironment* m_environment;
    AuditLogViewModel* m_viewModel;
    QLabel* m_title;
    QComboBox* m_action;
    QDateEdit* m_from;
    QDateEdit* m_to;
    QLineEdit* m_search;
    QLabel* m_count;
    QStackedWidget* m_stack;
    QTableView* m_table;
    EmptyStateView* m_empty;
};
