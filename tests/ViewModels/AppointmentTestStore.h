#pragma once

#include "Models/Staff.h"
#include "Services/CheckoutTestStore.h"

#include <QLocale>

// A store ready to sell services: staff, service products and bookings, with the time zone
// (the tests run in UTC) and a 24-hour English locale pinned for the texts of times and days.
// The clock stands at Monday 2 March 2026, 09:30.
struct AppointmentTestStore : CheckoutTestStore {
    QLocale savedLocale;

    AppointmentTestStore() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom)); }
    ~AppointmentTestStore() { QLocale::setDefault(savedLocale); }
    AppointmentTestStore(const AppointmentTestStore&) = delete;
    AppointmentTestStore& operator=(const AppointmentTestStore&) = delete;

    // A time on a day of March 2026.
    static QDateTime march(int day, int hour, int minute, int second = 0)
    {
        return QDateTime(QDate(2026, 3, day), QTime(hour, minute, second), Qt::LocalTime);
    }

    StaffMember* member(const QString& name, double rate = 0.1, bool active = true, const QString& phone = QString())
    {
        auto* m = ctx.create<StaffMember>(name, phone, rate, active);
        ctx.save();
        return m;
    }

    Product* service(const QString& name, double price)
    {
        Product* p = product(name, price, 0, 0, ProductType::service);
        p->setAskForStaff(true);
        ctx.save();
        return p;
    }

    Appointment* booking(const QDateTime& start, qint64 minutes, Product* what, StaffMember* by = nullptr, Customer* who = nullptr,
                         const QString& status = QStringLiteral("booked"))
    {
        auto* a = ctx.create<Appointment>(start, minutes);
        if (what) {
            a->setServiceID(what->id());
            a->setServiceName(what->name());
        }
        if (by) {
            a->setStaffID(by->id());
            a->setStaffName(by->name());
        }
        if (who) {
            a->setCustomerID(who->id());
            a->setCustomerName(who->name());
            a->setCustomerPhone(who->phone());
        }
        a->setStatusRaw(status);
        ctx.save();
        return a;
    }
};
