#pragma once

#include <QObject>
#include <QString>

class ModelContext;
class Supplier;

// The state and the one action of the new-supplier sheet.
class NewSupplierViewModel : public QObject {
    Q_OBJECT
public:
    explicit NewSupplierViewModel(ModelContext& context, QObject* parent = nullptr);

    const QString& name() const { return m_name; }
    void setName(const QString& name);
    const QString& errorMessage() const { return m_errorMessage; }

    // Creates and saves an active supplier with the trimmed name and no contact details. Returns
    // none with errorMessage set when the name is blank or the save fails; a failed save leaves
    // nothing behind.
    Supplier* create();

signals:
    void errorMessageChanged(const QString& message);

private:
    void setErrorMessage(const QString& message);

    ModelContext& m_context;
    QString m_name;
    QString m_errorMessage;
};
