#pragma once

#include "Services/Journal.h"

#include <QDate>
#include <vector>

class ModelContext;

// The one place the accounting export reads history: the sales (with their lines and payments)
// and the account payments of the chosen days, and nothing else.
namespace AccountingPeriod {

// The daily journals of the days from `from` through `to`.
std::vector<Journal> journals(ModelContext& context, const QDate& from, const QDate& to);

} // namespace AccountingPeriod
