#pragma once

#include <QWidget>

class AppEnvironment;
class EmptyStateView;
class ListPane;
class MessageLabel;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;
class QVBoxLayout;
class StaffViewModel;

// The staff members who do services: a searchable list with New Staff Member on the left; the
// selected member's details and commission rate, this month's figures and next bookings, Save
// and Delete on the right.
class StaffView : public QWidget {
    Q_OBJECT
public:
    explicit StaffView(AppEnvironment* environment, QWidget* parent = nullptr);

    StaffViewModel& viewModel() const { return *m_viewModel; }

private:
    void rebuildList();
    void rebuildDetail();
    void confirmDelete();

    AppEnvironment* m_environment;
    StaffViewModel* m_viewModel;
    bool m_syncing = false;

    ListPane* m_listPane;
    QLineEdit* m_search;
    QStackedWidget* m_detailStack;
    EmptyStateView* m_noSelection;
    QLineEdit* m_name;
    QLineEdit* m_phone;
    QLineEdit* m_commission;
    QCheckBox* m_active;
    QPlainTextEdit* m_notes;
    QLabel* m_services;
    QLabel* m_revenue;
    QLabel* m_earned;
    QGroupBox* m_upcomingBox;
    QVBoxLayout* m_upcomingRows;
    MessageLabel* m_error;
};
