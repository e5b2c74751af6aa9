#pragma once

#include "Components/NewNamedRecordSheet.h"
#include "Models/Category.h"

class ModelContext;
class NewCategoryViewModel;
class QPushButton;

// A small modal sheet that creates a category from a name and a colour. It never closes
// itself: the presenting screen closes it when it reports `created` or `cancelled`.
class NewCategorySheet : public NewNamedRecordSheet {
    Q_OBJECT
public:
    explicit NewCategorySheet(ModelContext& context, QWidget* parent = nullptr);

    NewCategoryViewModel& viewModel() const;
    QColor color() const;
    void setColor(const QColor& color);

signals:
    void created(Category* category);

protected:
    void createRecord() override;

private:
    void chooseColor();
    void showColor();

    QPushButton* m_colorButton;
};
