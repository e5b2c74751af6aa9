#pragma once

#include <QDateTime>
#include <QWidget>
#include <functional>
#include <vector>

class AppEnvironment;
class Appointment;
class AppointmentEditorViewModel;
class MessageLabel;
class QComboBox;
class QDateTimeEdit;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

// The form of one booking (new or stored), shown beside the appointment book and in its New
// Appointment sheet. `onDone` runs when its work is finished; `onRingUp` hands the stored booking
// to the till.
class AppointmentEditorView : public QWidget {
    Q_OBJECT
public:
    AppointmentEditorView(AppEnvironment* environment, Appointment* appointment, const QDateTime& defaultDay, std::function<void()> onDone,
                          std::function<void(Appointment&)> onRingUp, QWidget* parent = nullptr);

    AppointmentEditorViewModel& viewModel() const { return *m_viewModel; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void sync();
    void confirmDelete();

    AppEnvironment* m_environment;
    AppointmentEditorViewModel* m_viewModel;
    bool m_syncing = false;

    QLabel* m_title;
    QLabel* m_status;
    QDateTimeEdit* m_start;
    QComboBox* m_length;
    QComboBox* m_service;
    QComboBox* m_staff;
    QWidget* m_clash;
    QLabel* m_clashText;
    QComboBox* m_customer;
    QWidget* m_walkIn;
    QLineEdit* m_walkInName;
    QLineEdit* m_walkInPhone;
    QPlainTextEdit* m_notes;
    MessageLabel* m_error;
    QPushButton* m_cancelNew;
    QPushButton* m_save;
    QPushButton* m_ringUp;
    QWidget* m_statusRow;
    QPushButton* m_noShow;
    QPushButton* m_cancelBooking;
    QPushButton* m_bookAgain;
    QPushButton* m_delete;
};
