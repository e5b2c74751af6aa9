/*
 * Reads the sales and account payments whose timestamps fall within the chosen local days, then
 * passes them to the export service, which builds the daily journals. The reads happen inside a
 * ReadScope that lasts only until this function returns.
 */
#include "Services/AccountingPeriod.h"

#include "Models/CustomerPayment.h"
#include "Models/Sale.h"
#include "Persistence/ModelContext.h"
#include "Persistence/ReadScope.h"
#include "Services/AccountingExportService.h"
#include "Utilities/DateHelpers.h"

namespace AccountingPeriod {

std::vector<Journal> journals(ModelContext& context, const QDate& from, const QDate& to)
{
    const DateHelpers::DayRange period = DateHelpers::dayRange(from, to);
    // An empty or inverted range, such as `to` before `from`, reads nothing and gives no journals.
    if (!(period.start < period.end))
        return {};
    // The journals keep no record, so what was read for them is given back at once.
    ReadScope scope(context);
    const std::vector<Sale*> sales = scope.fetch(FetchDescriptor<Sale>().between(QStringLiteral("timestamp"), period.start, period.end));
    const std::vector<CustomerPayment*> payments =
        scope.fetch(FetchDescriptor<CustomerPayment>().between(QStringLiteral("timestamp"), period.start, period.end));
    return AccountingExportService::journals(sales, payments, from, to);
}

} // namespace AccountingPeriod
