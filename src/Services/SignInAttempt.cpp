#include "Services/SignInAttempt.h"

#include "Utilities/PasswordHasher.h"

void SignInAttempt::run()
{
    for (Check& check : checks)
        check.matches = check.isPin ? PasswordHasher::verifyPin(secret, check.salt, check.storedHash)
                                    : PasswordHasher::verify(secret, check.salt, check.storedHash);
    if (derivation)
        derivation->result = PasswordHasher::hash(secret, derivation->salt, derivation->iterations);
}
