#pragma once

#include "Models/Enums.h"
#include "Persistence/Value.h"
#include "Services/EditsInPlace.h"
#include "ViewModels/UnsavedEdits.h"
#include "ViewModels/ValidationMessage.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppEnvironment;
class AppSettings;
class Category;
class InventoryMovement;
class ModelContext;
class Product;
class ProductEditorViewModel;
class ProductsViewModel;
class RecordFilterModel;
class RecordTableModel;
class SortedReading;
class Supplier;
class TaskRunner;
class TaxGroup;
class UnitOfWork;
class User;
struct CSVDocument;
namespace ProductCSVService {
class ImportApplier;
struct ImportProgress;
enum class ImportStep;
} // namespace ProductCSVService
namespace ProductCodes {
class Kept;
} // namespace ProductCodes

// The products screen's own state and actions beyond its filters: the list, the open product and
// its editor's view model with the save, close and delete actions, new products, import and
// export, and the record of cost-price edits made while a product was open. It follows the
// store: a change of products or categories reads the list again, changing its rows in place;
// a change of what only the open editor shows (suppliers, taxes, settings, cost history and who
// made it) tells the editor.
//
// What is typed into the open product and waits for a save (SKU, barcode, category, supplier,
// reorder level) is saved when the person leaves the product (leave()): choosing another product
// or New here, and — through the environment's EditsInPlace, which the screen model holds while it
// lives — showing another section, signing out, switching store or quitting. A save that fails
// then is shown, puts back what was typed into the product and keeps it open. A value its editor
// refused (a code another product has, a price or reorder level that is no number) is typed too:
// leaving is refused with its message, keeping the product open and that field focused, until it
// is corrected or put back.
class ProductsScreenModel : public QObject {
    Q_OBJECT
public:
    // What a row of the list holds beside the name (Qt::DisplayRole), the product's id
    // (RecordTableModel::IdRole) and "SKU · Category" (RecordTableModel::DetailRole).
    enum ListRole : int {
        PriceRole = Qt::UserRole + 16,  // RecordTableModel::FirstScreenRole
        StockRole,
        TypeRole,  // the ProductType as an int
        InactiveRole,
        LowStockRole,
    };

    // currentUser gives the signed-in user, who is named on cost-change records.
    ProductsScreenModel(ModelContext& context, std::function<User*()> currentUser, QObject* parent = nullptr);
    // The screen's: the environment's store, its task runner for imports, and its EditsInPlace.
    ProductsScreenModel(AppEnvironment& environment, std::function<User*()> currentUser, QObject* parent = nullptr);
    ~ProductsScreenModel() override;

    ModelContext& context() const { return m_context; }
    // False once the store was closed under the screen: nothing is read or written then.
    bool hasStore() const { return !m_store.isNull(); }
    ProductsViewModel& filters() const { return *m_filters; }

    // Reads the catalogue again: the list's rows change in place, and storeChanged() tells the
    // open editor to show the new lists.
    void refresh();
    // The list: every product by name, those the filters let through, one row each.
    RecordFilterModel* listModel() const { return m_listed; }

    // The store's records as the screen lists them.
    std::vector<Product*> products() const;       // every product, by name
    std::vector<Product*> listedProducts() const; // those the filters let through, in that order
    std::vector<Category*> categories() const;    // by sort order
    std::vector<Supplier*> suppliers() const;     // by name
    std::vector<TaxGroup*> taxGroups() const;     // as tax setup orders them
    AppSettings* settings() const;                // the first settings record, if any

    ProductType defaultType() const;
    QString newProductTooltip() const;

    // The product open in the editor.
    std::optional<QUuid> selectedProductID() const { return m_selectedProductID; }
    // Opening another product (or none) leaves the one open before; when that fails it stays
    // open (selectionChanged() tells the list so).
    void setSelectedProductID(const std::optional<QUuid>& id);
    // Looked up among all products, also those the filters hide.
    Product* selectedProduct() const;

    // Movements of the product that carry a cost after the change, newest first.
    std::vector<InventoryMovement*> costHistory(const Product& product) const;

    // A view model for the editor of the selected product, with the screen's save, close and
    // delete actions and the lists it picks from; none without a selection. The caller owns it;
    // the screen asks the latest one made for the open product what it refused.
    ProductEditorViewModel* makeEditor();
    // Gives the editor the lists as they are now (after a change in the store).
    void updateEditor(ProductEditorViewModel& editor) const;

    // The screen came into view: the open product's cost is noted again.
    void appear();
    // Before the person leaves the open product (another product, New, another section, signing
    // out, switching store, quitting): a new product left as it was made is closed and removed;
    // otherwise what was typed into it is saved and a cost edited on it is recorded, and it stays
    // open. False when a save failed: the message is shown, what was typed into the product is
    // put back (the editor shows what the store holds) and it stays open, so leaving again goes.
    // Safe to call more than once; records nothing twice. A cost record that fails is shown and
    // tried again at the next close; it does not keep the person here. A value the editor refused
    // is not left behind: false with its message, nothing saved or put back, the product open.
    bool leave();
    // The screen leaves view or the application quits: leave().
    bool commitPendingCostChange() { return leave(); }
    // Saves what was typed into the open product on its own, before an act that saves the whole
    // store (a backup, a sheet that makes a category, an import); nothing is closed or removed.
    // False when that failed or a value was refused, as for leave().
    bool saveTyped();
    // For an end nobody can be asked about (held in EditsInPlace): what the open product's editor
    // refused is put back, each value told in the list, so that leave() saves the rest of what was
    // typed into it.
    std::vector<EditsInPlace::Dropped> dropRefused();

    // The editor's actions. saveProduct runs the change, stamps updatedAt and saves, writing what
    // was typed into the product with it; a failed save undoes the change, puts back what was
    // typed and sets errorMessage.
    bool saveProduct(Product& product, const std::function<void()>& change = {});
    void done();
    bool deleteProduct(Product& product);
    // A new product of the type (the store's default type when none), opened at once. Not saved.
    // If it is closed (another product chosen, the screen left, another new product) before
    // anything in it was changed, it is removed rather than kept. None, with errorMessage set,
    // when the store's default taxes could not be set up.
    Product* newProduct(std::optional<ProductType> type);

    // Where an import reads and checks its file; none runs it on the calling thread.
    void setTaskRunner(TaskRunner* runner) { m_taskRunner = runner; }
    // Starts importing the file, once what was typed into the open product is saved: it is read
    // and checked on the task runner, applied here a slice per event-loop turn and saved at once as
    // one unit of work. importFinished then follows, with importAlertMessage set to what the import
    // did. Does nothing while an import runs, or when the typed edits could not be saved.
    void importFile(const QString& path);
    bool isImporting() const { return m_import != nullptr; }
    // How far the running import is, 0–100, and what it is doing.
    int importPercent() const;
    QString importStatusText() const;
    // Stops the running import; nothing of it stays in the store. Not while it is being saved.
    bool importCanBeCancelled() const;
    void cancelImport();
    const QString& importAlertMessage() const { return m_importAlertMessage; }
    void clearImportAlert();
    // Test hook: called on the reading thread as each step of reading a file begins.
    void setImportStepHook(std::function<void(ProductCSVService::ImportStep)> hook) { m_importStepHook = std::move(hook); }
    // The whole catalogue as the export writes it.
    CSVDocument exportDocument() const;
    static QString exportFileName();
    // The short confirmation after a successful export: how many products went to which file.
    static QString exportDoneMessage(std::size_t productCount, const QString& path);
    // False with errorMessage set when the file could not be written.
    bool exportTo(const QString& path);

    // A refused value's message goes by itself once the value is corrected or put back.
    const QString& errorMessage() const { return m_error.text(); }
    void clearError() { setErrorMessage(QString()); }

signals:
    void selectionChanged();
    // The catalogue was read again after a change in the store.
    void storeChanged();
    void errorMessageChanged(const QString& message);
    // Leaving the open product, or saving what was typed into it, was refused for a value its
    // editor refused: the screen gives that field the keyboard.
    void leaveRefused();
    void importAlertMessageChanged(const QString& message);
    void importProgressChanged();
    void importFinished();

private:
    struct CostSnapshot {
        QUuid id;
        double cost = 0;
        QUuid openedBy; // who was signed in when the product was opened
    };

    struct Draft {
        QUuid id;
        std::vector<Value> fields; // as newProduct made it
    };

    // Hands the list the products; a failed read is shown and leaves the rows as they were.
    bool readRows();
    static std::vector<Value> draftFields(const Product& product);
    bool isUntouchedDraft(const Product& product) const;
    // Closes the open draft nobody filled in and removes it from the store; false, with the
    // message shown and the draft open and kept from then on, when that failed.
    bool closeUntouchedDraft(Product& draft);
    // leave(); `staying` notes the open product's cost again for a later record.
    bool leaveProduct(bool staying);
    // Opens the product (or none): the one open before was left.
    void moveSelection(const std::optional<QUuid>& id);
    Product* productWithId(const QUuid& id) const;
    User* performer(const CostSnapshot& snapshot) const;
    void trackCostEdits(const std::optional<QUuid>& opening);
    // Records the cost edited on the open product since it was noted, with those whose record
    // failed before; the open product's cost is noted no more.
    void recordCostEdits();
    // Notes the cost of the product opening, or goes on from its change whose record failed.
    void noteCost(const std::optional<QUuid>& opening);
    bool recordCostChanges(const std::vector<CostSnapshot>& due);
    // Saves the unit; a failure is shown and the unit's own changes are undone.
    bool commit(UnitOfWork& unit);
    // The message of a value the open product's editor refused; empty when there is none.
    QString refusedInOpenProduct() const;
    void setErrorMessage(const QString& message, std::function<bool()> stillWrong = {});
    struct ImportRun;
    void applyImportSlice(quint64 run);
    void saveImport(quint64 run);
    void endImport(const QString& message);

    ModelContext& m_context;
    QPointer<ModelContext> m_store;
    AppEnvironment* m_environment = nullptr;
    RecordTableModel* m_rows = nullptr;
    RecordFilterModel* m_listed = nullptr;
    // Every product by name, shared with the other lists over the catalogue.
    std::shared_ptr<SortedReading> m_byName;
    // The catalogue's codes, which the open product's SKU and barcode are checked against at each keystroke.
    std::unique_ptr<ProductCodes::Kept> m_codes;
    TaskRunner* m_taskRunner = nullptr;
    std::unique_ptr<ImportRun> m_import;
    std::function<void(ProductCSVService::ImportStep)> m_importStepHook;
    quint64 m_importRuns = 0;
    std::function<User*()> m_currentUser;
    std::unique_ptr<ProductsViewModel> m_filters;
    std::optional<QUuid> m_selectedProductID;
    std::optional<CostSnapshot> m_costWhenOpened;
    std::optional<Draft> m_draft;
    // The product productWithId() found last (records of the catalogue stay as long as the store).
    mutable Product* m_foundById = nullptr;
    // The editor made last: what it refused is typed into the open product as well.
    QPointer<ProductEditorViewModel> m_editor;
    // What was typed into the open product since its last save.
    UnsavedEdits m_edits;
    // Cost changes whose record failed to save; tried again at the next close.
    std::vector<CostSnapshot> m_unrecorded;
    QString m_importAlertMessage;
    ValidationMessage m_error;
};
