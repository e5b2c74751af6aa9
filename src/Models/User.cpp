/*
 * Builds the user record with a new id and creation time, and describes its links to sales and
 * till shifts, both nullified on delete.
 */
#include "Models/User.h"

#include "Models/Sale.h"
#include "Models/TillShift.h"
#include "Persistence/EntityBuilder.h"
#include "Utilities/Clock.h"

User::User(QString name, QString username, QString passwordHash, QString passwordSalt, UserRole role, std::optional<QString> pin,
           bool isActive)
    : m_id(newId()), m_name(std::move(name)), m_username(std::move(username)), m_passwordHash(std::move(passwordHash)),
      m_passwordSalt(std::move(passwordSalt)), m_pin(std::move(pin)), m_roleRaw(Enums::rawValue(role)), m_isActive(isActive),
      m_createdAt(Clock::now())
{
}

const EntityDescriptor& User::entityDescriptor()
{
    static const EntityDescriptor e = EntityBuilder<User>("User")
        .fields()
        .toMany<Sale>("sales", &User::m_sales, "cashier", DeleteRule::Nullify)
        .toMany<TillShift>("tillShifts", &User::m_tillShifts, "cashier", DeleteRule::Nullify)
        .build();
    return e;
}
