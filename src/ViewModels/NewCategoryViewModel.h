#pragma once

#include <QColor>
#include <QObject>
#include <QString>

class Category;
class ModelContext;

// The state and the one action of the new-category sheet.
class NewCategoryViewModel : public QObject {
    Q_OBJECT
public:
    explicit NewCategoryViewModel(ModelContext& context, QObject* parent = nullptr);

    // The colour a new category starts with: the system blue.
    static QColor defaultColor();

    const QString& name() const { return m_name; }
    void setName(const QString& name);
    const QColor& color() const { return m_color; }
    void setColor(const QColor& color);
    const QString& errorMessage() const { return m_errorMessage; }

    // Creates and saves the category from the trimmed name and the colour text. Returns none with
    // errorMessage set when the name is blank or the save fails; a failed save leaves nothing behind.
    Category* create();

signals:
    void errorMessageChanged(const QString& message);

private:
    void setErrorMessage(const QString& message);

    ModelContext& m_context;
    QString m_name;
    QColor m_color = defaultColor();
    QString m_errorMessage;
};
