#pragma once

#include <QWidget>

class Appointment;

// One booking in the appointment book: its times, service (struck through when cancelled),
// customer and staff member, the double-booking warning and the status badge.
class AppointmentRow : public QWidget {
    Q_OBJECT
public:
    AppointmentRow(const Appointment& appointment, bool clashes, QWidget* parent = nullptr);
};
