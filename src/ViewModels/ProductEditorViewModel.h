#pragma once

#include "Models/Enums.h"
#include "Services/EditsInPlace.h"
#include "ViewModels/RefusedEntries.h"

#include "Utilities/DecimalInput.h"

#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class AppSettings;
class Category;
class InventoryMovement;
class ModelContext;
class Product;
class Supplier;
class TaxGroup;

// The product editor's rules: what each control shows, what a change writes into the product,
// and when the product is saved. Every write goes straight into the record; the screen hands in
// the save, close and delete actions. SKU, barcode, category, supplier and reorder level wait for
// the next save (the screen's, when the person leaves the product); the screen is told before
// each such write how to put the product's stored fields back.
class ProductEditorViewModel : public QObject {
    Q_OBJECT
public:
    // Runs the change, stamps the product and saves; on a failed save the change is undone, the
    // screen reports it and the result is false.
    using SaveAction = std::function<bool(const std::function<void()>& change)>;
    // Gives how to put the product's stored fields back (see keepWaitingFields()).
    using Keep = std::function<std::function<void()>()>;
    struct Actions {
        SaveAction onSave;
        std::function<void()> onDone;
        std::function<void()> onDelete;
        // Before a field that waits for the next save is written.
        std::function<void(const Keep& keep)> onTyping;
        // Saves what those fields hold on its own; false when that failed (shown, put back).
        std::function<bool()> onSaveTyped;
    };

    struct CostHistoryRow {
        QString title;  // "Delivery 10 at ₵4.50", the reason, or "Cost edited"
        QString detail; // date and time, then " · " and the user's name
        QString change; // "₵2.50 → ₵2.75"
        bool operator==(const CostHistoryRow&) const = default;
    };

    ProductEditorViewModel(Product& product, ModelContext& context, Actions actions, QObject* parent = nullptr);

    // The fields that refuse what was typed, by the names refusedField() gives.
    static inline const QString skuField = QStringLiteral("sku");
    static inline const QString barcodeField = QStringLiteral("barcode");
    static inline const QString costPriceField = QStringLiteral("costPrice");
    static inline const QString sellingPriceField = QStringLiteral("sellingPrice");
    static inline const QString reorderLevelField = QStringLiteral("reorderLevel");
    static inline const QString commissionField = QStringLiteral("commission");
    // Their labels; the prices' are costPriceTitle() and sellingPriceTitle().
    static inline const QString skuTitle = QStringLiteral("SKU");
    static inline const QString barcodeTitle = QStringLiteral("Barcode");
    static inline const QString reorderLevelTitle = QStringLiteral("Reorder Level");
    static inline const QString commissionTitle = QStringLiteral("Commission for This Service");
    // The label of the field of that name, as the editor shows it now.
    QString fieldTitle(const QString& field) const;

    Product& product() const { return m_product; }
    // The store the product is in, for the sheets that add a category or a supplier.
    ModelContext& context() const { return m_context; }

    // What the screen lists for the pickers and the history.
    void setCategories(std::vector<Category*> categories) { m_categories = std::move(categories); }
    void setSuppliers(std::vector<Supplier*> suppliers) { m_suppliers = std::move(suppliers); }
    void setTaxGroups(std::vector<TaxGroup*> groups) { m_taxGroups = std::move(groups); }
    void setCostHistory(std::vector<InventoryMovement*> history) { m_costHistory = std::move(history); }
    void setSettings(AppSettings* settings) { m_settings = settings; }
    void setLocale(const QLocale& locale) { m_locale = locale; }
    const QLocale& locale() const { return m_locale; }

    // Identity.
    static const std::vector<ProductType>& typeChoices();
    static QString typeTitle(ProductType type);
    ProductType productType() const;
    void setProductType(ProductType type);
    void setName(const QString& name);
    // An SKU or barcode that another product already has is not written: the field keeps the
    // typed text and its message names that product, until the code is changed to a free one.
    void setSku(const QString& sku);
    void setBarcode(const QString& barcode);
    // The codes in the record become the ones a refusal goes back to (the field was left).
    void commitCodes();
    // What the SKU and barcode fields show: the text typed while refused, else the product's.
    QString skuText() const;
    QString barcodeText() const;
    QString skuMessage() const { return m_refused.message({skuField}); }
    QString barcodeMessage() const { return m_refused.message({barcodeField}); }
    // "None", then each category's name.
    QStringList categoryChoices() const;
    int selectedCategoryIndex() const;
    void chooseCategory(int index);
    // "None", then each supplier's name; -1 when the text names no listed supplier.
    QStringList supplierChoices() const;
    int selectedSupplierIndex() const;
    void chooseSupplier(int index);
    void setActive(bool active);

    // Pricing.
    static const std::vector<SellingUnit>& unitChoices();
    static QString unitTitle(SellingUnit unit);
    static QString soldByTooltip();
    SellingUnit sellingUnit() const;
    void setSellingUnit(SellingUnit unit);
    QString costPriceTitle() const;
    QString sellingPriceTitle() const;
    // The amount as a price field shows it: two decimals in the locale.
    QString amountText(double amount) const;
    // Commits typed text through the one reader of typed amounts. Text that is no number (grouped
    // thousands with the thousands message) or a negative price is refused: the price stays as
    // stored and the field keeps the text with its message until a price is typed or the field
    // is emptied (it then shows the stored price). True when the text read as a number.
    bool commitCostPrice(const QString& text);
    bool commitSellingPrice(const QString& text);
    void setCostPrice(double value);
    void setSellingPrice(double value);
    QString costPriceMessage() const { return m_refused.message({costPriceField}); }
    QString sellingPriceMessage() const { return m_refused.message({sellingPriceField}); }
    // The text a refused price field keeps; none while it shows the stored price.
    std::optional<QString> refusedPriceText(const QString& field) const;
    void setTaxable(bool taxable);
    QStringList taxChoices() const;
    int selectedTaxChoice() const;
    void chooseTaxChoice(int index);
    // Empty when the product has no group or its group has fewer than two taxes.
    QString taxBreakdown() const;
    static QString noTaxCaption();
    QString marginText() const;

    // Inventory.
    bool tracksStock() const;
    QString stockOnHandText() const;
    // What the field shows: the text typed while refused, else the product's level.
    QString reorderLevelText() const;
    // Text that is no number is not written: the field keeps it with its message until a number
    // is typed.
    bool commitReorderLevel(const QString& text);
    QString reorderLevelMessage() const { return m_refused.message({reorderLevelField}); }
    static QString stockCaption();
    QString noStockText() const;
    QString noStockSymbol() const;
    // Empty when the product holds no stock.
    QString earlierStockCaption() const;

    // Staff & Commission, for services only.
    bool showsStaffSection() const;
    void setAskForStaff(bool ask);
    // The rate as a percentage with up to two decimals; empty for no rate of its own; the text
    // typed while refused.
    QString commissionText() const;
    // Empty text clears the rate; a number is clamped to 0–100 %; other text changes nothing and
    // stays in the field with why, until a rate that reads is committed.
    bool commitCommission(const QString& text);
    QString commissionMessage() const { return m_refused.message({commissionField}); }
    static QString staffCaption();

    // Cost history.
    std::vector<CostHistoryRow> costHistoryRows() const;
    // "Latest 5 of N. …" when there are more than five entries; empty otherwise.
    QString costHistoryFooter() const;
    QString emptyCostHistoryCaption() const;

    // The message of a value typed and not taken (a code another product has, a price or reorder
    // level that is no number); empty when there is none. While there is one, nothing typed is
    // saved and the product is not left: the value must be corrected or put back first.
    QString refusedMessage() const { return m_refused.firstMessage(); }
    // The field of that value, which gets the keyboard when leaving is refused.
    std::optional<RefusedField> refusedField() const { return m_refused.first(); }
    // For an end nobody can be asked about: every value refused is put back (the product keeps
    // what it holds), each told in the list, so the rest of what was typed can be saved.
    std::vector<EditsInPlace::Dropped> dropRefused();

    // Actions. Save leaves the editor open while a refused value is still typed.
    void save();
    // Before a sheet that saves the store itself opens (New Category, New Supplier): saves what
    // was typed into the fields that wait, so that sheet's save writes nothing typed here. False
    // when that failed.
    bool saveTyped();
    // How to put back what the fields that wait held when this was called, the codes a refusal
    // goes back to included; safe to call after the editor is gone.
    std::function<void()> keepWaitingFields();
    // The delete confirmation's message, naming the product.
    QString deleteConfirmationMessage() const;
    void confirmDelete();
    void categoryCreated(Category* category);
    void supplierCreated(Supplier* supplier);

signals:
    // The product was changed by the editor (or a failed change was undone): controls refresh.
    void changed();

private:
    // Writes and, when the write changed something, saves.
    void saveChange(bool changedSomething, const std::function<void()>& write);
    // Before a field that waits for the next save is written.
    void noteTyping();
    bool runSave(const std::function<void()>& change);
    QString priceTitle(const QString& base) const;
    bool commitPrice(const QString& field, const QString& text, DecimalInput::Field kind, const QString& message);
    bool setPrice(const QString& field, const QString& text, double value);

    Product& m_product;
    ModelContext& m_context;
    Actions m_actions;
    AppSettings* m_settings = nullptr;
    std::vector<Category*> m_categories;
    std::vector<Supplier*> m_suppliers;
    std::vector<TaxGroup*> m_taxGroups;
    std::vector<InventoryMovement*> m_costHistory;
    QLocale m_locale;
    // What the fields refused, with the text each keeps.
    RefusedEntries m_refused;
    // The codes as they were when the field was last left: typing writes each keystroke, so a
    // refused code puts these back rather than keep the part typed before it.
    QString m_committedSku;
    QString m_committedBarcode;
};
