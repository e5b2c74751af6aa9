#include "Utilities/LocalizedOrder.h"

#include <QCollator>
#include <QLocale>
#include <memory>

namespace {

// Made once per language: opening a collator costs more than sorting a short list.
const QCollator& localizedOrderCollator()
{
    thread_local std::unique_ptr<QCollator> collator;
    thread_local QLocale madeFor(QLocale::C);
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    if (!collator || madeFor != locale) {
        collator = std::make_unique<QCollator>(locale);
        collator->setCaseSensitivity(Qt::CaseInsensitive);
        collator->setNumericMode(true);
        madeFor = locale;
    }
    return *collator;
}

} // namespace

int LocalizedOrder::compare(const QString& a, const QString& b)
{
    return localizedOrderCollator().compare(a, b);
}

bool LocalizedOrder::sameIgnoringCase(const QString& a, const QString& b)
{
    // Case folding alone: a collator would also take accented letters for plain ones.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
