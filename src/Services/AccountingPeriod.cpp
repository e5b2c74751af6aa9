#include "Services/AccountingPeriod.h"

#include "Models/CustomerPayment.h"
#include "Models/Sale.h"
#include "Persistence/ModelContext.h"
#include "Services/AccountingExportService.h"
#include "Utilities/DateHelpers.h"

namespace AccountingPeriod {

std::vector<Journal> journals(ModelContext& context, const QDate& from, const QDate& to)
{
    const DateHelpers::DayRange period = DateHelpers::dayRange(from, to);
    if (!(period.start < period.end))
        return {};
    const std::vector<Sale*> sales =
        context.fetch(FetchDescriptor<Sale>().matching([&](const Sale& s) { return period.contains(s.timestamp()); }));
    const std::vector<CustomerPayment*> payments =
        context.fetch(FetchDescriptor<CustomerPayment>().matching([&](const CustomerPayment& p) { return period.contains(p.timestamp()); }));
    return AccountingExportService::journals(sales, payments, from, to);
}

} // namespace AccountingPeriod
