#include "ViewModels/SettingsSectionModel.h"

#include "Models/AppSettings.h"
#include "Persistence/ModelContext.h"
#include "Utilities/DravikError.h"
#include "Utilities/LocaleNumber.h"

#include <cmath>

SettingsSectionModel::SettingsSectionModel(ModelContext& context, AppSettings& settings, const QStringList& watchedTypes, QObject* parent)
    : QObject(parent), m_context(context), m_settings(settings), m_watchedTypes(watchedTypes)
{
    m_watchedTypes << AppSettings::entityDescriptor().name;
    connect(&m_context, &ModelContext::didChange, this, [this](const QStringList& types) {
        for (const QString& t : types) {
            if (m_watchedTypes.contains(t)) {
                emit changed();
                return;
            }
        }
    });
}

bool SettingsSectionModel::write(const std::function<void()>& change)
{
    UnitOfWork unit(m_context);
    try {
        change();
        unit.commit();
    } catch (const DravikError& e) {
        unit.rollback();
        setErrorMessage(e.message());
        emit changed();
        return false;
    }
    setErrorMessage(std::nullopt);
    emit changed();
    return true;
}

void SettingsSectionModel::refuse(const QString& message)
{
    setErrorMessage(message);
    emit changed();
}

void SettingsSectionModel::setErrorMessage(const std::optional<QString>& message)
{
    m_errorMessage = message;
}

void SettingsSectionModel::clearMessage()
{
    if (!m_errorMessage)
        return;
    m_errorMessage.reset();
    emit changed();
}

std::optional<double> SettingsSectionModel::readBounded(const QString& text, const QLocale& locale, double min, double max, bool whole)
{
    const std::optional<double> value = LocaleNumber::parse(text, locale);
    if (!value || *value < min || *value > max)
        return std::nullopt;
    if (whole && std::floor(*value) != *value)
        return std::nullopt;
    return value;
}
