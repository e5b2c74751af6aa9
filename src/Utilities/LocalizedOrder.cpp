#include "Utilities/LocalizedOrder.h"

#include <QCollator>
#include <QLocale>
#include <memory>

const QCollator& LocalizedOrder::collator()
{
    // Made once per language: opening a collator costs more than sorting a short list.
    thread_local std::unique_ptr<QCollator> made;
    thread_local QLocale madeFor(QLocale::C);
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    if (!made || madeFor != locale) {
        made = std::make_unique<QCollator>(locale);
        made->setCaseSensitivity(Qt::CaseInsensitive);
        made->setNumericMode(true);
        madeFor = locale;
    }
    return *made;
}

int LocalizedOrder::compare(const QString& a, const QString& b)
{
    return collator().compare(a, b);
}

bool LocalizedOrder::sameIgnoringCase(const QString& a, const QString& b)
{
    // Case folding alone: a collator would also take accented letters for plain ones.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
