#pragma once

#include "Models/Enums.h"

#include <QString>
#include <optional>
#include <vector>

class AppSettings;
class POSActionBus;
class SessionStore;
class User;

// The sections of the main navigation, in sidebar order.
enum class AppSection {
    dashboard,
    pos,
    appointments,
    products,
    inventory,
    purchaseOrders,
    suppliers,
    customers,
    staff,
    salesHistory,
    refunds,
    till,
    reports,
    auditLog,
    settings,
};

namespace AppSections {

const std::vector<AppSection>& allCases();
QString rawValue(AppSection section);
std::optional<AppSection> fromRaw(const QString& raw);
QString title(AppSection section);
// System symbol name.
QString icon(AppSection section);
bool isAdminOnly(AppSection section);
const std::vector<AppSection>& adminOnly();

// All sections for an administrator; the others without the administrator-only ones.
std::vector<AppSection> sections(UserRole role);
// The sidebar's list: by the user's role (nobody signed in counts as a cashier), without
// Appointments when a settings record has it switched off.
std::vector<AppSection> availableSections(const User* user, const AppSettings* settings);
std::vector<AppSection> availableSections(const SessionStore& session);
bool isAvailable(AppSection section, const SessionStore& session);

// The navigation's handling of the action bus's request: returns the section to select when
// the request is one the signed-in user may open, else none; the request is always cleared.
std::optional<AppSection> takeRequestedSection(POSActionBus& bus, const SessionStore& session);
// After the signed-in user's role changed: an administrator section falls back to pos for a
// non-administrator; anything else stays.
std::optional<AppSection> selectionAfterRoleChange(std::optional<AppSection> selection, const User* user);

// Sidebar title: the business name, or "Merovant" without a settings record.
QString sidebarTitle(const AppSettings* settings);
// "Admin", "Cashier", or empty when nobody is signed in.
QString roleLabel(const User* user);

} // namespace AppSections
