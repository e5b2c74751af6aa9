#pragma once

#include "Components/ListDetailView.h"

class AppEnvironment;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;
class StaffViewModel;

// The staff members who do services: a searchable list with New Staff Member on the left; the
// selected member's details and commission rate, this month's figures and next bookings, Save
// and Delete on the right.
class StaffView : public ListDetailView {
    Q_OBJECT
public:
    explicit StaffView(AppEnvironment* environment, QWidget* parent = nullptr);

    StaffViewModel& viewModel() const;

protected:
    void showDetail() override;

private:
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
};
