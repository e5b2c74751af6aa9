/*
 * Maps each sign-in or account failure kind to the text shown, writing the remaining lock-out
 * seconds into the two lock-out messages.
 */
#include "Services/AuthError.h"

QString AuthError::messageFor(Kind kind, int secondsLeft)
{
    switch (kind) {
    case Kind::invalidCredentials:
        return QStringLiteral("Incorrect username or password.");
    case Kind::accountInactive:
        return QStringLiteral("This account has been disabled. See an admin.");
    case Kind::invalidPin:
        return QStringLiteral("Incorrect PIN.");
    case Kind::cannotDeactivateSelf:
        return QStringLiteral("You can't deactivate the account you're signed in with — that would lock you out. Sign in as "
                              "another admin to do it.");
    case Kind::pinFormat:
        return QStringLiteral("A PIN is 4 to 6 digits.");
    case Kind::pinInUse:
        return QStringLiteral("Someone else already has that PIN. Choose another.");
    case Kind::pinLocked:
        // One second takes the singular wording; any other count, zero included, goes into the
        // plural text, so 30 gives "Try again in 30 seconds."
        return secondsLeft == 1 ? QStringLiteral("Too many wrong PINs. Try again in 1 second.")
                                : QStringLiteral("Too many wrong PINs. Try again in %1 seconds.").arg(secondsLeft);
    case Kind::usernameTaken:
        return QStringLiteral("That username is already taken.");
    case Kind::passwordLocked:
        return secondsLeft == 1 ? QStringLiteral("Too many wrong passwords for this username. Try again in 1 second.")
                                : QStringLiteral("Too many wrong passwords for this username. Try again in %1 seconds.").arg(secondsLeft);
    }
    // Reached only for a value outside the declared kinds; the error then carries an empty
    // message.
    return {};
}
