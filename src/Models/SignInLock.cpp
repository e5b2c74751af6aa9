#include "Models/SignInLock.h"

#include "Persistence/EntityBuilder.h"

SignInLock::SignInLock(QString key) : m_id(newId()), m_key(std::move(key)) {}

const EntityDescriptor& SignInLock::entityDescriptor()
{
    static const EntityDescriptor e = EntityBuilder<SignInLock>("SignInLock")
        .attr("id", &SignInLock::m_id)
        .attr("key", &SignInLock::m_key)
        .attr("failedAttempts", &SignInLock::m_failedAttempts, qint64(0))
        .attr("lockedUntil", &SignInLock::m_lockedUntil)
        .attr("lastFailureAt", &SignInLock::m_lastFailureAt)
        .build();
    return e;
}
