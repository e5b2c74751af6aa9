/*
 * Builds the SignInLock record from a new id and the given key; its entity descriptor lists only
 * plain fields.
 */
#include "Models/SignInLock.h"

#include "Persistence/EntityBuilder.h"

SignInLock::SignInLock(QString key) : m_id(newId()), m_key(std::move(key)) {}

const EntityDescriptor& SignInLock::entityDescriptor()
{
    static const EntityDescriptor e = EntityBuilder<SignInLock>("SignInLock")
        .fields()
        .build();
    return e;
}
