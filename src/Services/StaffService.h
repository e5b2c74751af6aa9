#pragma once

#include "Services/Cart.h"
#include "Services/CommissionRow.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class Appointment;
class Customer;
class ModelContext;
class Product;
class Sale;
class StaffMember;

// What saving a booking leaves as stored when no record is given for it: a booking whose staff
// member has left the active list, or whose customer was deleted, keeps that link and name.
struct KeptBookingLinks {
    bool staff = false;
    bool customer = false;
};

// The rules of service staff: who can be chosen, the staff check at Pay, ringing up a booking,
// saving a booking, clashes, a day's bookings and commission.
class StaffService {
public:
    explicit StaffService(ModelContext& modelContext);

    // Active staff members by name in the locale's order. Throws the store's error when they
    // cannot be read: an empty list would let a sale skip asking who did its services.
    std::vector<StaffMember*> activeStaff();
    // The cart that rings up a booked appointment; changes nothing. Throws StaffError or the
    // store's error.
    Cart cart(const Appointment& appointment);
    // Copies the service, staff member and customer onto the booking and saves. Throws StaffError
    // before changing anything, or the store's error after rolling its own changes back.
    void save(Appointment& appointment, const Product* service, const StaffMember* staff, const Customer* customer, KeptBookingLinks kept = {});
    // The same for a booking not yet in the store: inserted with the copied fields in one save.
    Appointment* save(std::unique_ptr<Appointment> appointment, const Product* service, const StaffMember* staff, const Customer* customer);

    // Throws StaffError::staffMissing naming the lines' products when staff exist but lines lack one.
    static void checkStaff(const Cart& cart, bool staffAvailable);
    // Booked appointments of the same staff member that overlap the given one.
    static std::vector<Appointment*> clashes(const Appointment& appointment, const std::vector<Appointment*>& all);
    // The appointments starting on the local day of `day`, of one staff member when given, by start.
    static std::vector<Appointment*> appointments(const QDate& day, const std::vector<Appointment*>& all,
                                                  const std::optional<QUuid>& staffID);
    // Per staff member over the days from..to (half-open, local time), largest commission first.
    static std::vector<CommissionRow> commission(const std::vector<Sale*>& sales, const QDate& from, const QDate& to);
    static std::vector<QStringList> commissionTable(const std::vector<Sale*>& sales, const QDate& from, const QDate& to);
    static QStringList commissionHeaders();
    // What a typed commission rate field says when its text is no percentage.
    static QString commissionRateMessage();
    // The rate a typed percentage gives: below 0 is none, above 100 is all.
    static double commissionRateOfPercent(double percent);

private:
    static void checkBooking(const Appointment& appointment, const Product* service);
    static void copyBooking(Appointment& appointment, const Product& service, const StaffMember* staff, const Customer* customer, KeptBookingLinks kept);

    ModelContext& m_modelContext;
};
