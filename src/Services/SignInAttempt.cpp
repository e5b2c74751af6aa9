#include "Services/SignInAttempt.h"

#include "Utilities/DravikError.h"
#include "Utilities/PasswordHasher.h"

void SignInAttempt::run()
{
    try {
        for (Check& check : checks)
            check.matches = check.isPin ? PasswordHasher::verifyPin(secret, check.salt, check.storedHash)
                                        : PasswordHasher::verify(secret, check.salt, check.storedHash);
        if (derivation)
            derivation->result = PasswordHasher::hash(secret, derivation->salt, derivation->iterations);
    } catch (const DravikError& e) {
        // Off the store's thread: the service reports it when the attempt is finished.
        failure = e.message();
    }
}
