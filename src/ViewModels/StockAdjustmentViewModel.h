#pragma once

#include "Models/Enums.h"
#include "ViewModels/ValidationMessage.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

class AppEnvironment;
class Product;
class SessionStore;

// The state and the one action of the stock adjustment sheet: goods received (with their unit
// cost and supplier), stock taken out, or the counted quantity set.
class StockAdjustmentViewModel : public QObject {
    Q_OBJECT
public:
    enum class Mode { stockIn, stockOut, adjust };

    // The picker's labels, which are also the modes' raw values, in picker order.
    static const std::vector<Mode>& allModes();
    static QString label(Mode mode);
    static std::optional<Mode> modeFromLabel(const QString& label);

    // A typed quantity through the one reader of typed amounts (no grouped thousands, up to
    // AmountLimits::maxQuantity): greater than zero, rounded to three decimals, and a whole number
    // unless the unit allows fractions. None when refused.
    static std::optional<double> readQuantity(const QString& text, SellingUnit unit);
    // A typed unit cost through the one reader: any number up to AmountLimits::maxMoney in size
    // reads (a negative one too; apply() refuses it).
    static std::optional<double> readUnitCost(const QString& text);
    // The message for a quantity that was refused, by unit.
    static QString quantityMessage(SellingUnit unit);
    // What a delivery of `quantity` at `unitCost` makes of the cost price of a product with
    // `stock` on hand at `cost`, as the stock service will store it.
    static double newCostPrice(double stock, double cost, double quantity, double unitCost);
    static QString costPreviewText(double stock, double cost, double quantity, double unitCost, SellingUnit unit);

    // `environment` may be absent, in which case apply() does nothing. The session gives the
    // person who makes the change and the store's currency symbol; it may be absent too.
    StockAdjustmentViewModel(Product& product, AppEnvironment* environment, SessionStore* session, QObject* parent = nullptr);

    Product& product() const { return m_product; }
    SellingUnit unit() const;

    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    const QString& quantityText() const { return m_quantityText; }
    void setQuantityText(const QString& text);
    const QString& reason() const { return m_reason; }
    void setReason(const QString& text);
    const QString& supplier() const { return m_supplier; }
    void setSupplier(const QString& text);
    const QString& unitCostText() const { return m_unitCostText; }
    void setUnitCostText(const QString& text);
    // Empty while there is nothing to say. A message about the quantity or the unit cost goes as
    // soon as that field reads; one from the stock service or the save stays until replaced.
    const QString& errorMessage() const { return m_message.text(); }

    QString title() const;
    QString quantityLabel() const;
    // The unit's short text ("kg"); empty for pieces.
    QString unitText() const;
    QString unitCostLabel() const;
    // The store's currency symbol, "₵" without a settings record.
    QString currencySymbol() const;
    // The unit-cost, preview and supplier lines belong to Stock In only.
    bool showsDeliveryFields() const { return m_mode == Mode::stockIn; }

    std::optional<double> quantity() const { return readQuantity(m_quantityText, unit()); }
    std::optional<double> unitCost() const { return readUnitCost(m_unitCostText); }
    // The new cost price of the delivery being typed; none unless both figures are acceptable.
    std::optional<QString> costPreview() const;

    // Runs the chosen operation through the stock service. True when it was recorded and saved
    // (the sheet then closes); otherwise errorMessage says why and nothing of it stays behind.
    bool apply();

signals:
    // Any field changed.
    void changed();
    // The operation was recorded.
    void applied();

private:
    void setErrorMessage(const QString& message, std::function<bool()> stillWrong = {});
    template <class T> void assign(T& field, const T& value);

    Product& m_product;
    AppEnvironment* m_environment;
    SessionStore* m_session;
    Mode m_mode = Mode::stockIn;
    QString m_quantityText;
    QString m_reason;
    QString m_supplier;
    QString m_unitCostText;
    ValidationMessage m_message;
};
