#include "ViewModels/NewCategoryViewModel.h"

#include "Models/Category.h"
#include "Persistence/ModelContext.h"
#include "Utilities/ColorText.h"

NewCategoryViewModel::NewCategoryViewModel(ModelContext& context, QObject* parent) : QObject(parent), m_context(context) {}

QColor NewCategoryViewModel::defaultColor()
{
    return QColor(0x00, 0x7A, 0xFF);
}

void NewCategoryViewModel::setName(const QString& name)
{
    m_name = name;
}

void NewCategoryViewModel::setColor(const QColor& color)
{
    if (color.isValid())
        m_color = color;
}

void NewCategoryViewModel::setErrorMessage(const QString& message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = message;
    emit errorMessageChanged(m_errorMessage);
}

Category* NewCategoryViewModel::create()
{
    const QString trimmed = m_name.trimmed();
    if (trimmed.isEmpty()) {
        setErrorMessage(QStringLiteral("Enter a category name."));
        return nullptr;
    }
    UnitOfWork unit(m_context);
    auto* category = m_context.create<Category>(trimmed, ColorText::toHex(m_color), qint64(0));
    try {
        unit.commit();
    } catch (const StoreError& e) {
        setErrorMessage(e.message());
        return nullptr;
    }
    return category;
}
