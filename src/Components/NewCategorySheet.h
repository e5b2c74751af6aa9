#pragma once

#include "Models/Category.h"

#include <QDialog>

class ModelContext;
class NewCategoryViewModel;
class QLabel;
class QLineEdit;
class QPushButton;

// A small modal sheet that creates a category from a name and a colour. It never closes
// itself: the presenting screen closes it when it reports `created` or `cancelled`.
class NewCategorySheet : public QDialog {
    Q_OBJECT
public:
    explicit NewCategorySheet(ModelContext& context, QWidget* parent = nullptr);

    NewCategoryViewModel& viewModel() const { return *m_viewModel; }
    QColor color() const;
    void setColor(const QColor& color);

    // Creates the category (the Create Category button and Return in the name field).
    void create();

    // Escape and the window's close button report a cancel instead of closing.
    void reject() override;

signals:
    void created(Category* category);
    void cancelled();

private:
    void chooseColor();
    void showColor();
    void showError(const QString& message);

    NewCategoryViewModel* m_viewModel;
    QLineEdit* m_name;
    QPushButton* m_colorButton;
    QLabel* m_error;
};
