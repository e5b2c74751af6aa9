#pragma once

#include "ViewModels/NewNamedRecordViewModel.h"

#include <QColor>

class Category;

// The state and the one action of the new-category sheet.
class NewCategoryViewModel : public NewNamedRecordViewModel {
    Q_OBJECT
public:
    explicit NewCategoryViewModel(ModelContext& context, QObject* parent = nullptr);

    // The colour a new category starts with: the system blue.
    static QColor defaultColor();

    const QColor& color() const { return m_color; }
    void setColor(const QColor& color);

    // Creates and saves the category from the trimmed name and the colour text. Returns none with
    // errorMessage set when the name is blank or the save fails; a failed save leaves nothing behind.
    Category* create();

private:
    QColor m_color = defaultColor();
};
