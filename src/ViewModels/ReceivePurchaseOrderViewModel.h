#pragma once

#include <QObject>
#include <QString>
#include <optional>
#include <vector>

class AppEnvironment;
class PurchaseOrder;
class PurchaseOrderLine;
class SessionStore;

// The receiving sheet: one entry per line with something still to come, the quantity that
// arrived and the cost of one unit as typed, the effect on stock and cost per line, the value of
// the delivery, and receiving it through the purchase-order service.
class ReceivePurchaseOrderViewModel : public QObject {
    Q_OBJECT
public:
    struct Entry {
        PurchaseOrderLine* line = nullptr;
        QString quantityText;
        QString costText;
        QString shownCostText;  // the cost as the sheet filled it in
    };

    ReceivePurchaseOrderViewModel(PurchaseOrder& order, AppEnvironment* environment, SessionStore* session, QObject* parent = nullptr);

    PurchaseOrder& order() const { return m_order; }
    QString title() const;
    QString instruction() const;

    const std::vector<Entry>& entries() const { return m_entries; }
    void setQuantityText(int entry, const QString& text);
    void setCostText(int entry, const QString& text);
    // "Nothing Arrived — Clear": every quantity becomes 0, the costs stay.
    void clearQuantities();

    // The cost of one unit the entry stands for: the line's own when the field was left as filled in.
    std::optional<double> cost(const Entry& entry) const;

    QString orderedText(const Entry& entry) const;
    QString outstandingText(const Entry& entry) const;
    // "Stock 10 → 15 · cost ₵4.00 → ₵4.33 · more than ordered"; none without a product or
    // without a quantity above zero and a cost of zero or more.
    std::optional<QString> preview(const Entry& entry) const;
    // The sum of quantity × cost over entries where both read above zero.
    double total() const;
    QString totalText() const;

    const QString& errorMessage() const { return m_errorMessage; }
    // Hands the delivery to the service. True when it was received (the sheet then closes);
    // otherwise errorMessage says why and nothing was saved.
    bool receive();

signals:
    void changed();
    void errorChanged();

private:
    void setError(const QString& message);

    PurchaseOrder& m_order;
    AppEnvironment* m_environment;
    SessionStore* m_session;
    std::vector<Entry> m_entries;
    QString m_errorMessage;
};
