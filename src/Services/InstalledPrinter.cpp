/*
 * Sorts printers by the name people see, using a case-insensitive collator in the current locale;
 * stable_sort keeps equal names in their incoming order.
 */
#include "Services/InstalledPrinter.h"

#include <QCollator>
#include <algorithm>

void InstalledPrinters::sortByName(std::vector<InstalledPrinter>& printers)
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(printers.begin(), printers.end(),
                     [&collator](const InstalledPrinter& a, const InstalledPrinter& b) { return collator.compare(a.name, b.name) < 0; });
}
