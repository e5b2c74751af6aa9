/*
 * Adds a customer's four aged buckets in order and rounds the sum to cents.
 */
#include "Services/AgedBalance.h"

#include "Utilities/Rounding.h"

double AgedBalance::balance() const { return Rounding::money(current + days31to60 + days61to90 + over90); }
