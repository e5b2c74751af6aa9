#pragma once

#include <QUuid>
#include <QWidget>
#include <functional>
#include <optional>

class AppEnvironment;
class Appointment;
class AppointmentBookViewModel;
class AppointmentEditorView;
class EmptyStateView;
class ListPane;
class QComboBox;
class QDateEdit;
class QDialog;
class QLabel;
class QStackedWidget;

// The appointment book: a day of bookings for all staff or one member on the left, the selected
// booking's editor on the right, and New Appointment in a sheet. `onRingUp` is the host's: it
// puts a booking into the till's cart.
class AppointmentsView : public QWidget {
    Q_OBJECT
public:
    AppointmentsView(AppEnvironment* environment, std::function<void(Appointment&)> onRingUp, QWidget* parent = nullptr);

    AppointmentBookViewModel& viewModel() const { return *m_viewModel; }
    // The editor beside the book; none while nothing is selected.
    AppointmentEditorView* editor() const { return m_editor; }
    // The New Appointment sheet while it is open.
    QDialog* newAppointmentSheet() const { return m_sheet; }
    void openNewAppointment();

private:
    void sync();
    void showSelection();
    void showEditor();

    AppEnvironment* m_environment;
    std::function<void(Appointment&)> m_onRingUp;
    AppointmentBookViewModel* m_viewModel;
    bool m_syncing = false;

    QDateEdit* m_dayPicker;
    QLabel* m_dayTitle;
    QComboBox* m_staffFilter;
    ListPane* m_listPane;
    QStackedWidget* m_detailStack;
    EmptyStateView* m_noSelection;
    AppointmentEditorView* m_editor = nullptr;
    std::optional<QUuid> m_editorID;
    QDialog* m_sheet = nullptr;
};
