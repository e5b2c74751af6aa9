/*
 * Makes new categories through the shared named-record flow, adding a colour that is stored as hex
 * text and starts at the palette's accent.
 */
#include "ViewModels/NewCategoryViewModel.h"

#include "Models/Category.h"
#include "Models/FieldLengths.h"
#include "Persistence/ModelContext.h"
#include "Utilities/ColorText.h"
#include "Utilities/Palette.h"

NewCategoryViewModel::NewCategoryViewModel(ModelContext& context, QObject* parent)
    : NewNamedRecordViewModel(context, QStringLiteral("Enter a category name."), FieldLengths::categoryName, parent)
{
}

QColor NewCategoryViewModel::defaultColor()
{
    return Palette::accent();
}

void NewCategoryViewModel::setColor(const QColor& color)
{
    // An invalid colour is ignored, so create() writes the last valid colour chosen, or the
    // default.
    if (color.isValid())
        m_color = color;
}

Category* NewCategoryViewModel::create()
{
    return static_cast<Category*>(createNamed([this](ModelContext& context, const QString& name) -> Record* {
        return context.create<Category>(name, ColorText::toHex(m_color), qint64(0));
    }));
}
