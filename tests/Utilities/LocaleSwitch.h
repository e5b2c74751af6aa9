#pragma once

#include <QLocale>

#include <clocale>
#include <string>

// Switches the process locale and Qt's default locale to German for one test, then restores
// both. Falls back to C.UTF-8 where the German locale is not installed.
class LocaleSwitch {
public:
    LocaleSwitch()
        : m_saved(std::setlocale(LC_ALL, nullptr))
        , m_savedDefault(QLocale())
    {
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
            std::setlocale(LC_ALL, "C.UTF-8");
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    }
    ~LocaleSwitch()
    {
        std::setlocale(LC_ALL, m_saved.c_str());
        QLocale::setDefault(m_savedDefault);
    }
    LocaleSwitch(const LocaleSwitch&) = delete;
    LocaleSwitch& operator=(const LocaleSwitch&) = delete;

private:
    std::string m_saved;
    QLocale m_savedDefault;
};
