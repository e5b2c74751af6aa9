#pragma once

#include <QString>

// What a quantity of a product counted in whole units says to a fraction, as the services and
// the screens word it; the Nails of the whole-unit tests.
inline const QString wholeNumber = QStringLiteral("Enter a whole number.");
inline const QString orderRefusal =
    QStringLiteral("Enter a quantity greater than zero for Nails (whole numbers unless it's sold by weight or measure).");
