/*
 * Declares the sign-in user record: name, user name, password hash and salt, an optional PIN, role
 * text, an active flag, and links to the user's sales and till shifts. The role is kept as raw
 * text and read back through isAdmin.
 */
#pragma once

#include "Models/Enums.h"
#include "Persistence/RecordMacros.h"

class Sale;
class TillShift;

// A person who signs in: administrator or cashier.
class User : public Record {
    DRAVIK_RECORD(User)
    enum Links { L_sales, L_tillShifts };
    User(QString name, QString username, QString passwordHash, QString passwordSalt, UserRole role,
         std::optional<QString> pin = std::nullopt, bool isActive = true);

    DRAVIK_FIELD(QUuid, id, setId)
    DRAVIK_FIELD(QString, name, setName)
    DRAVIK_FIELD(QString, username, setUsername)
    DRAVIK_FIELD(QString, passwordHash, setPasswordHash)
    DRAVIK_FIELD(QString, passwordSalt, setPasswordSalt)
    DRAVIK_FIELD(std::optional<QString>, pin, setPin)
    DRAVIK_FIELD(QString, roleRaw, setRoleRaw, QStringLiteral("cashier"))
    DRAVIK_FIELD(bool, isActive, setIsActive, true)
    DRAVIK_FIELD(QDateTime, createdAt, setCreatedAt)
    DRAVIK_TO_MANY(Sale, sales, L_sales)
    DRAVIK_TO_MANY(TillShift, tillShifts, L_tillShifts)

public:
    // Only the exact text "admin" gives administrator rights.
    bool isAdmin() const { return m_roleRaw == QLatin1String("admin"); }
    // Any text other than "admin", including an empty string, reads as cashier.
    UserRole role() const { return isAdmin() ? UserRole::admin : UserRole::cashier; }
};
