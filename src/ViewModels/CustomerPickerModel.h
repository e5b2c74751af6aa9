#pragma once

#include <QObject>
#include <QString>
#include <QUuid>

class Customer;
class ModelContext;
class POSViewModel;
class RecordFilterModel;
class RecordTableModel;
class StoreWatch;

// The cart's customer picker: every customer by name as the store changes, narrowed by the typed
// query (the name holds it as typed, in any case), and what choosing does to the sale. The list
// changes rows in place, so the highlighted customer stays highlighted while customers are saved
// elsewhere. Without a store it lists nobody.
class CustomerPickerModel : public QObject {
    Q_OBJECT
public:
    CustomerPickerModel(POSViewModel& viewModel, ModelContext* context, QObject* parent = nullptr);
    ~CustomerPickerModel() override;

    // The customers the query lets through, by name; IdRole holds each one's id.
    RecordFilterModel* shown() const { return m_shown; }
    const QString& query() const { return m_query; }
    void setQuery(const QString& query);
    static bool matches(const Customer& customer, const QString& query);

    // Puts the customer on the sale; an id no longer listed changes nothing.
    void choose(const QUuid& id);
    // Return in the search: the customer the query finds when it finds only one. False when it
    // finds none or several.
    bool chooseSole();
    // Takes the customer off the sale.
    void clearCustomer();
    bool saleHasCustomer() const;

signals:
    // The sale got or lost its customer.
    void saleCustomerChanged();

private:
    void reread();
    void putOnSale(Customer* customer);

    POSViewModel& m_viewModel;
    ModelContext* m_context;
    RecordTableModel* m_rows;
    RecordFilterModel* m_shown;
    StoreWatch* m_watch;
    QString m_query;
    bool m_hadCustomer = false;
};
