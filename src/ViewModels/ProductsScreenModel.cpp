#include "ViewModels/ProductsScreenModel.h"

#include "Models/AppSettings.h"
#include "Models/Category.h"
#include "Models/InventoryMovement.h"
#include "Models/Product.h"
#include "Models/Supplier.h"
#include "Models/Tax.h"
#include "Models/User.h"
#include "Persistence/ModelContext.h"
#include "Persistence/SortedReading.h"
#include "Services/AppEnvironment.h"
#include "Services/CSVDocument.h"
#include "Services/EditsInPlace.h"
#include "Services/InventoryService.h"
#include "Services/ProductCodes.h"
#include "Services/ProductCSVService.h"
#include "Services/TaskRunner.h"
#include "Services/TaxSetup.h"
#include "Utilities/Clock.h"
#include "Utilities/DravikError.h"
#include "ViewModels/CatalogueReading.h"
#include "ViewModels/ProductEditorViewModel.h"
#include "ViewModels/ProductListRowText.h"
#include "ViewModels/ProductSearchText.h"
#include "ViewModels/ProductTypeLook.h"
#include "ViewModels/ProductsViewModel.h"
#include "ViewModels/RecordFilterModel.h"
#include "ViewModels/RecordTableModel.h"
#include "ViewModels/StoreWatch.h"
#include "ViewModels/ViewModelsLog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {

static_assert(int(ProductsScreenModel::PriceRole) == int(RecordTableModel::FirstScreenRole));

QVariant productRowCell(const Product& product, int role)
{
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return product.name();
    case RecordTableModel::DetailRole: return ProductListRowText::detailOf(product);
    case ProductsScreenModel::PriceRole: return ProductListRowText::priceOf(product);
    case ProductsScreenModel::StockRole: return ProductListRowText::stockOf(product);
    case ProductsScreenModel::TypeRole: return int(product.productType());
    case ProductsScreenModel::InactiveRole: return !product.isActive();
    case ProductsScreenModel::LowStockRole: return product.isLowStock();
    default: return {};
    }
}

} // namespace

ProductsScreenModel::ProductsScreenModel(ModelContext& context, std::function<User*()> currentUser, QObject* parent)
    : QObject(parent), m_context(context), m_store(&context),
      m_byName(CatalogueReading::byName(context)), m_codes(std::make_unique<ProductCodes::Kept>(context)),
      m_currentUser(std::move(currentUser)), m_filters(std::make_unique<ProductsViewModel>())
{
    m_rows = new RecordTableModel(RecordTableModel::cells<Product>([](const Product& p, int, int role) { return productRowCell(p, role); }), this);
    m_rows->setComparedRoles({Qt::DisplayRole, RecordTableModel::DetailRole, PriceRole, StockRole, TypeRole, InactiveRole, LowStockRole});
    // A row names its product's category.
    m_rows->setDrawnFrom<Product>([](const Product& p) { return p.category(); });
    // Every product, by name: a save places again only the products it changed.
    m_rows->followReading<Product>(m_byName, context);
    m_listed = new RecordFilterModel(m_rows, this);
    m_rows->setSearchTexts(
        [](const Record& r) { return ProductSearchText::of(static_cast<const Product&>(r), ProductSearchText::Letters::Folded); });
    m_listed->setAcceptsSearched(
        [this](const Record& r, QStringView searchText) { return m_filters->passes(static_cast<const Product&>(r), searchText); });
    connect(m_filters.get(), &ProductsViewModel::filtersChanged, m_listed, [this] {
        if (m_filters->lastChangeNarrows())
            m_listed->narrow();
        else
            m_listed->refilter();
    });
    new StoreWatch(&context,
                   {Product::entityDescriptor().name, Category::entityDescriptor().name, Supplier::entityDescriptor().name,
                    TaxGroup::entityDescriptor().name, Tax::entityDescriptor().name, AppSettings::entityDescriptor().name,
                    User::entityDescriptor().name, InventoryMovement::entityDescriptor().name},
                   [this](const QStringList& changed) {
                       // A running import changes the catalogue at every step; the list follows once it ends.
                       if (isImporting() || !hasStore())
                           return;
                       // The rows show the products and their categories; the rest (the cost history
                       // with who changed it, the pickers, the settings) only the open editor shows.
                       if (changed.contains(Product::entityDescriptor().name) || changed.contains(Category::entityDescriptor().name))
                           refresh();
                       else
                           emit storeChanged();
                   },
                   this);
    readRows();
}

ProductsScreenModel::ProductsScreenModel(AppEnvironment& environment, std::function<User*()> currentUser, QObject* parent)
    : ProductsScreenModel(environment.modelContext(), std::move(currentUser), parent)
{
    // An import reads its file away from the window's thread.
    setTaskRunner(&environment.taskRunner());
    m_environment = &environment;
    m_environment->editsInPlace().hold(this, [this] { return leave(); }, [this] { return saveTyped(); }, [this] { return dropRefused(); });
}

void ProductsScreenModel::refresh()
{
    if (!hasStore())
        return;
    if (readRows())
        emit storeChanged();
}

bool ProductsScreenModel::readRows()
{
    try {
        // A row shows its product's fields and its category's name.
        m_rows->readFollowed(categories());
        // The codes follow too, so that a keystroke in the open product's SKU or barcode finds them read.
        m_codes->follow(m_context);
    } catch (const StoreError& e) {
        // The list keeps the rows it had; the next change tries again.
        setErrorMessage(e.message());
        return false;
    }
    return true;
}

std::vector<Product*> ProductsScreenModel::products() const
{
    return m_byName->read<Product>(m_context);
}

std::vector<Product*> ProductsScreenModel::listedProducts() const
{
    return m_filters->filtered(products());
}

std::vector<Category*> ProductsScreenModel::categories() const
{
    return m_context.fetch(FetchDescriptor<Category>{}.sortedBy(SortField::asc(QStringLiteral("sortOrder"))));
}

std::vector<Supplier*> ProductsScreenModel::suppliers() const
{
    return m_context.fetch(FetchDescriptor<Supplier>{}.sortedBy(SortField::asc(QStringLiteral("name"), TextOrder::Localized)));
}

std::vector<TaxGroup*> ProductsScreenModel::taxGroups() const
{
    // The order the tax editor shows and tax setup picks the default group by.
    return TaxSetup::groups(m_context);
}

AppSettings* ProductsScreenModel::settings() const
{
    return m_context.first<AppSettings>();
}

ProductType ProductsScreenModel::defaultType() const
{
    const AppSettings* s = settings();
    return s ? Enums::fromRaw(s->defaultProductTypeRaw(), ProductType::inventory) : ProductType::inventory;
}

QString ProductsScreenModel::newProductTooltip() const
{
    return QStringLiteral("New ") + ProductTypeLook::of(defaultType()).label + QStringLiteral(" — change the default in Settings > Products & Inventory");
}

Product* ProductsScreenModel::productWithId(const QUuid& id) const
{
    // The open product is asked for at every change of the catalogue: found again without a pass
    // over every product while it is still in the store.
    Product* last = m_foundById;
    if (last && m_store && last->modelContext() == &m_context && !last->isDeleted() && last->id() == id)
        return last;
    m_foundById = m_context.first(FetchDescriptor<Product>{}.where(QStringLiteral("id"), Value(id)));
    return m_foundById;
}

void ProductsScreenModel::setSelectedProductID(const std::optional<QUuid>& id)
{
    if (m_selectedProductID == id)
        return;
    if (!leaveProduct(false)) {
        emit selectionChanged();
        return;
    }
    // Leaving a draft nobody filled in closed it already.
    if (m_selectedProductID != id)
        moveSelection(id);
}

void ProductsScreenModel::moveSelection(const std::optional<QUuid>& id)
{
    m_edits.clear();
    if (m_draft && (!id || m_draft->id != *id))
        m_draft.reset();
    m_selectedProductID = id;
    m_costWhenOpened.reset();
    noteCost(id);
    emit selectionChanged();
}

bool ProductsScreenModel::leave() { return leaveProduct(true); }

bool ProductsScreenModel::leaveProduct(bool staying)
{
    if (!hasStore())
        return true;
    // A new product with a refused value typed into it is not untouched.
    if (Product* open = selectedProduct(); open && isUntouchedDraft(*open) && refusedInOpenProduct().isEmpty())
        return closeUntouchedDraft(*open);
    if (!saveTyped())
        return false;
    recordCostEdits();
    if (staying)
        noteCost(m_selectedProductID);
    return true;
}

bool ProductsScreenModel::saveTyped()
{
    if (!hasStore())
        return true;
    // Saving the rest would drop the refused value without a word; it stays in its field with the
    // rest of what was typed, to be corrected.
    if (const QString refused = refusedInOpenProduct(); !refused.isEmpty()) {
        setErrorMessage(refused, [this] { return !refusedInOpenProduct().isEmpty(); });
        emit selectionChanged();
        emit leaveRefused();
        return false;
    }
    if (m_edits.isEmpty())
        return true;
    try {
        m_edits.save(m_context);
    } catch (const StoreError& e) {
        // The product stays open and shows what the store holds; nothing typed waits, so leaving
        // again goes.
        setErrorMessage(e.message());
        emit selectionChanged();
        return false;
    }
    clearError();
    return true;
}

std::vector<EditsInPlace::Dropped> ProductsScreenModel::dropRefused()
{
    if (!hasStore() || refusedInOpenProduct().isEmpty())
        return {};
    // The editor tells its change: the message of what it refused goes with it.
    return m_editor->dropRefused();
}

bool ProductsScreenModel::closeUntouchedDraft(Product& draft)
{
    // A new product nobody filled in is not kept.
    UnitOfWork unit(m_context);
    m_context.remove(&draft);
    if (!commit(unit)) {
        // It stays as any product does, and leaving it again goes.
        m_draft.reset();
        emit selectionChanged();
        return false;
    }
    m_draft.reset();
    recordCostEdits();
    moveSelection(std::nullopt);
    return true;
}

std::vector<Value> ProductsScreenModel::draftFields(const Product& product)
{
    // Every stored field and to-one link but the time of the last save, which a save that
    // changed nothing would still move.
    std::vector<Value> fields;
    const EntityDescriptor& e = product.entity();
    for (const AttributeDescriptor& a : e.attributes)
        if (a.name != QLatin1String("updatedAt"))
            fields.push_back(a.get(product));
    for (const LinkDescriptor& l : e.links)
        if (l.kind == LinkDescriptor::ToOne)
            fields.push_back(product.valueOf(l.name));
    return fields;
}

bool ProductsScreenModel::isUntouchedDraft(const Product& product) const
{
    if (!m_draft || m_draft->id != product.id())
        return false;
    const std::vector<Value> now = draftFields(product);
    return std::equal(now.begin(), now.end(), m_draft->fields.begin(), m_draft->fields.end(), ValueOps::same);
}

Product* ProductsScreenModel::selectedProduct() const
{
    return m_selectedProductID ? productWithId(*m_selectedProductID) : nullptr;
}

std::vector<InventoryMovement*> ProductsScreenModel::costHistory(const Product& product) const
{
    // The product's own movements, read on their own rather than the store's whole stock history.
    std::vector<InventoryMovement*> out;
    for (InventoryMovement* m : product.movements())
        if (!m->isDeleted() && m->costAfter().has_value())
            out.push_back(m);
    std::stable_sort(out.begin(), out.end(),
                     [](const InventoryMovement* a, const InventoryMovement* b) { return a->timestamp() > b->timestamp(); });
    return out;
}

ProductEditorViewModel* ProductsScreenModel::makeEditor()
{
    Product* product = selectedProduct();
    if (!product)
        return nullptr;
    ProductEditorViewModel::Actions actions;
    actions.onSave = [this, product](const std::function<void()>& change) { return saveProduct(*product, change); };
    actions.onDone = [this] { done(); };
    actions.onDelete = [this, product] { deleteProduct(*product); };
    actions.onTyping = [this, product](const ProductEditorViewModel::Keep& keep) {
        // Only the open product's edits wait here; an editor left behind writes nothing.
        if (m_selectedProductID == product->id())
            m_edits.remember(product, keep);
    };
    actions.onSaveTyped = [this] { return saveTyped(); };
    auto* editor = new ProductEditorViewModel(*product, m_context, std::move(actions));
    m_editor = editor;
    // A refusal's message here goes as its field is corrected.
    connect(editor, &ProductEditorViewModel::changed, this, [this] {
        if (m_error.recheck())
            emit errorMessageChanged(m_error.text());
    });
    // The lists are filled before the form first shows the product.
    updateEditor(*editor);
    return editor;
}

void ProductsScreenModel::updateEditor(ProductEditorViewModel& editor) const
{
    // Everything is read before the editor takes any of it: a failed read leaves it as it was.
    try {
        auto categoryList = categories();
        auto supplierList = suppliers();
        auto groups = taxGroups();
        auto history = costHistory(editor.product());
        AppSettings* storeSettings = settings();
        editor.setCategories(std::move(categoryList));
        editor.setSuppliers(std::move(supplierList));
        editor.setTaxGroups(std::move(groups));
        editor.setCostHistory(std::move(history));
        editor.setSettings(storeSettings);
    } catch (const StoreError& e) {
        qCWarning(lcViewModels).noquote() << "The product editor keeps its lists: the store could not be read:" << e.message();
    }
}

void ProductsScreenModel::appear()
{
    trackCostEdits(m_selectedProductID);
}

void ProductsScreenModel::trackCostEdits(const std::optional<QUuid>& opening)
{
    recordCostEdits();
    noteCost(opening);
}

void ProductsScreenModel::recordCostEdits()
{
    std::vector<CostSnapshot> due = std::move(m_unrecorded);
    m_unrecorded.clear();
    if (m_costWhenOpened)
        due.push_back(*m_costWhenOpened);
    m_costWhenOpened.reset();
    // A failed record leaves them all for the next close, which tries them together.
    if (!due.empty())
        recordCostChanges(due);
}

void ProductsScreenModel::noteCost(const std::optional<QUuid>& opening)
{
    // The product stays open or opens: its cost is noted afresh, so a later close records only
    // what changes after this point.
    if (!opening)
        return;
    // A change whose record failed goes on from the cost it started with, so it is not split.
    for (auto it = m_unrecorded.begin(); it != m_unrecorded.end(); ++it) {
        if (it->id == *opening) {
            m_costWhenOpened = *it;
            m_unrecorded.erase(it);
            return;
        }
    }
    if (const Product* p = productWithId(*opening))
        m_costWhenOpened = CostSnapshot{p->id(), p->costPrice(), m_currentUser && m_currentUser() ? m_currentUser()->id() : QUuid()};
}

User* ProductsScreenModel::performer(const CostSnapshot& snapshot) const
{
    if (User* user = m_currentUser ? m_currentUser() : nullptr)
        return user;
    // Signing out closes the screen after the session is emptied: name who made the edit.
    if (snapshot.openedBy.isNull())
        return nullptr;
    return m_context.first(FetchDescriptor<User>{}.where(QStringLiteral("id"), Value(snapshot.openedBy)));
}

bool ProductsScreenModel::recordCostChanges(const std::vector<CostSnapshot>& due)
{
    UnitOfWork unit(m_context);
    std::vector<CostSnapshot> written;
    for (const CostSnapshot& s : due) {
        Product* p = productWithId(s.id);
        if (!p)
            continue; // deleted meanwhile
        if (!InventoryService::costChanged(s.cost, p->costPrice()))
            continue;
        auto* m = m_context.create<InventoryMovement>(p, InventoryMovementType::costChange, 0.0, p->stockQuantity(),
                                                      QStringLiteral("Edited in Products"), QStringLiteral(""), nullptr,
                                                      performer(s));
        m->setCostBefore(s.cost);
        m->setCostAfter(p->costPrice());
        written.push_back(s);
    }
    if (!written.empty() && !commit(unit)) {
        m_unrecorded = written;
        return false;
    }
    return true;
}

bool ProductsScreenModel::commit(UnitOfWork& unit)
{
    try {
        unit.commit();
    } catch (const StoreError& e) {
        setErrorMessage(e.message());
        return false;
    }
    return true;
}

bool ProductsScreenModel::saveProduct(Product& product, const std::function<void()>& change)
{
    UnitOfWork unit(m_context);
    try {
        if (change)
            change();
    } catch (const DravikError& e) {
        // A change that reads the store (the default tax group) may fail before the save.
        unit.rollback();
        setErrorMessage(e.message());
        return false;
    }
    product.setUpdatedAt(Clock::now());
    if (!commit(unit)) {
        // What was typed into the product waited for this save: it goes back too, so the editor
        // shows what the store holds.
        m_edits.putBack();
        return false;
    }
    // Written with it.
    m_edits.clear();
    clearError();
    return true;
}

void ProductsScreenModel::done()
{
    setSelectedProductID(std::nullopt);
}

bool ProductsScreenModel::deleteProduct(Product& product)
{
    UnitOfWork unit(m_context);
    m_context.remove(&product);
    if (!commit(unit))
        return false;
    if (m_draft && m_draft->id == product.id())
        m_draft.reset();
    m_edits.forget(&product);
    clearError();
    setSelectedProductID(std::nullopt);
    return true;
}

Product* ProductsScreenModel::newProduct(std::optional<ProductType> type)
{
    // The open product is left first, so what was typed into it is saved without the new draft;
    // when that fails it stays open.
    if (!leaveProduct(false)) {
        emit selectionChanged();
        return nullptr;
    }
    Product* product = nullptr;
    UnitOfWork unit(m_context);
    try {
        const auto cats = categories();
        product = m_filters->createDraft(m_context, cats.empty() ? nullptr : cats.front(), settings(), type);
    } catch (const DravikError& e) {
        // Setting up the default taxes failed: nothing of the draft stays, and the product left
        // stays open, its cost noted again.
        unit.rollback();
        setErrorMessage(e.message());
        noteCost(m_selectedProductID);
        return nullptr;
    }
    m_draft = Draft{product->id(), draftFields(*product)};
    // Listed before it is selected, so the list selects its row.
    m_rows->readFollowed(categories());
    moveSelection(product->id());
    return product;
}

namespace {

const QString& importReadFailure()
{
    static const QString text = QStringLiteral("Couldn't read that file: ");
    return text;
}

// What reading and checking a file away from the window's thread hands back.
struct ProductFileReading {
    std::optional<ProductCSVService::PreparedImport> prepared;
    QString failure; // the whole message when the file could not be used
};

ProductFileReading readProductFile(const QString& path, const QStringList& groupNames, ProductCSVService::ImportProgress* progress)
{
    ProductFileReading result;
    const QString fileName = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.failure = importReadFailure() + QStringLiteral("The file “") + fileName + QStringLiteral("” couldn’t be opened. ") + file.errorString();
        return result;
    }
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    if (decoder.hasError()) {
        result.failure = importReadFailure() + QStringLiteral("The file “") + fileName
            + QStringLiteral("” couldn’t be opened because the text encoding of its contents can’t be determined.");
        return result;
    }
    try {
        result.prepared = ProductCSVService::prepareImport(text, groupNames, progress);
    } catch (const DravikError& e) {
        result.failure = importReadFailure() + e.message();
    }
    return result;
}

// Rows applied per step; a slice ends after the time or the rows below, whichever comes first,
// and the window gets its turn.
constexpr std::size_t kImportStepRows = 250;
constexpr std::size_t kImportSliceRows = 2000;
constexpr qint64 kImportSliceMs = 30;

} // namespace

struct ProductsScreenModel::ImportRun {
    quint64 id = 0;
    std::shared_ptr<ProductCSVService::ImportProgress> progress = std::make_shared<ProductCSVService::ImportProgress>();
    std::unique_ptr<ProductCSVService::ImportApplier> applier;
    bool saving = false;
    QTimer* poll = nullptr; // shows how far the reading is
};

ProductsScreenModel::~ProductsScreenModel()
{
    if (m_environment)
        m_environment->editsInPlace().release(this);
}

void ProductsScreenModel::importFile(const QString& path)
{
    // The import's save would write what was typed into the open product otherwise.
    if (m_import || !saveTyped())
        return;
    m_import = std::make_unique<ImportRun>();
    m_import->id = ++m_importRuns;
    const quint64 run = m_import->id;
    // The groups are read here, on the store's thread; the reading needs only their names.
    auto groups = std::make_shared<std::vector<TaxGroup*>>(taxGroups());
    QStringList groupNames;
    for (TaxGroup* g : *groups)
        groupNames << g->name();
    auto reading = std::make_shared<ProductFileReading>();
    auto progress = m_import->progress;
    progress->stepBegins = m_importStepHook;
    m_import->poll = new QTimer(this);
    m_import->poll->setInterval(100);
    connect(m_import->poll, &QTimer::timeout, this, &ProductsScreenModel::importProgressChanged);
    m_import->poll->start();
    emit importProgressChanged();

    auto work = [path, groupNames, reading, progress] { *reading = readProductFile(path, groupNames, progress.get()); };
    auto done = [this, run, reading, groups] {
        if (!m_import || m_import->id != run)
            return; // cancelled meanwhile
        delete m_import->poll;
        m_import->poll = nullptr;
        if (!reading->prepared) {
            endImport(reading->failure);
            return;
        }
        if (reading->prepared->cancelled)
            return;
        // Every product, in no particular order: the import finds shared codes by name itself, and
        // sorting a large catalogue here would hold the window.
        m_import->applier = std::make_unique<ProductCSVService::ImportApplier>(m_context, std::move(*reading->prepared),
                                                                                m_context.fetch<Product>(), categories(), *groups);
        emit importProgressChanged();
        // Whatever showed it may have ended the run meanwhile (Cancel); the slice checks.
        applyImportSlice(run);
    };
    if (m_taskRunner) {
        m_taskRunner->run(this, std::move(work), std::move(done));
    } else {
        work();
        done();
    }
}

void ProductsScreenModel::applyImportSlice(quint64 run)
{
    if (!m_import || m_import->id != run || !m_import->applier)
        return;
    ProductCSVService::ImportApplier& applier = *m_import->applier;
    QElapsedTimer slice;
    slice.start();
    const std::size_t sliceEnd = applier.rowsApplied() + kImportSliceRows;
    bool more = true;
    while (more && applier.rowsApplied() < sliceEnd && slice.elapsed() < kImportSliceMs)
        more = applier.applyNext(std::min(kImportStepRows, sliceEnd - applier.rowsApplied()));
    emit importProgressChanged();
    // Whatever showed it may have ended the run meanwhile (Cancel).
    if (!m_import || m_import->id != run)
        return;
    if (more) {
        QTimer::singleShot(0, this, [this, run] { applyImportSlice(run); });
        return;
    }
    // "Saving…" is shown before the save holds the window.
    m_import->saving = true;
    emit importProgressChanged();
    if (!m_import || m_import->id != run)
        return;
    QTimer::singleShot(0, this, [this, run] { saveImport(run); });
}

void ProductsScreenModel::saveImport(quint64 run)
{
    if (!m_import || m_import->id != run || !m_import->applier)
        return;
    QString message;
    try {
        message = ProductCSVService::summaryMessage(m_import->applier->commit());
    } catch (const DravikError& e) {
        // The import's own changes are taken back; the failure is what the alert says. The file
        // was read: what failed is saving what it holds.
        message = QStringLiteral("Couldn't import that file: ") + e.message();
    }
    endImport(message);
}

bool ProductsScreenModel::importCanBeCancelled() const
{
    return m_import && !m_import->saving;
}

void ProductsScreenModel::cancelImport()
{
    if (!importCanBeCancelled())
        return;
    m_import->progress->cancelRequested.store(true);
    if (m_import->applier)
        m_import->applier->cancel();
    endImport(QStringLiteral("The import was cancelled. Nothing was imported."));
}

void ProductsScreenModel::endImport(const QString& message)
{
    std::unique_ptr<ImportRun> ended = std::move(m_import);
    if (ended)
        delete ended->poll;
    m_importAlertMessage = message;
    emit importAlertMessageChanged(m_importAlertMessage);
    emit importProgressChanged();
    refresh();
    emit importFinished();
}

int ProductsScreenModel::importPercent() const
{
    if (!m_import)
        return 0;
    if (m_import->saving)
        return 95;
    if (const auto& applier = m_import->applier) {
        const std::size_t rows = applier->rowCount();
        return 30 + int(rows == 0 ? 65 : 65 * applier->rowsApplied() / rows);
    }
    return m_import->progress->permille.load() * 30 / 1000;
}

QString ProductsScreenModel::importStatusText() const
{
    if (!m_import)
        return QString();
    if (m_import->saving)
        return QStringLiteral("Saving…");
    if (const auto& applier = m_import->applier) {
        const QLocale locale;
        return QStringLiteral("Importing row ") + locale.toString(qulonglong(applier->rowsApplied())) + QStringLiteral(" of ")
            + locale.toString(qulonglong(applier->rowCount())) + QStringLiteral("…");
    }
    return QStringLiteral("Reading the file…");
}

void ProductsScreenModel::clearImportAlert()
{
    if (m_importAlertMessage.isNull())
        return;
    m_importAlertMessage = QString();
    emit importAlertMessageChanged(m_importAlertMessage);
}

CSVDocument ProductsScreenModel::exportDocument() const
{
    return CSVDocument{ProductCSVService::headers(), ProductCSVService::exportRows(products()), QStringLiteral("Report"), std::nullopt};
}

QString ProductsScreenModel::exportFileName()
{
    return QStringLiteral("Products.csv");
}

QString ProductsScreenModel::exportDoneMessage(std::size_t productCount, const QString& path)
{
    const QFileInfo file(path);
    const QString what = productCount == 1 ? QStringLiteral("1 product") : QString::number(qulonglong(productCount)) + QStringLiteral(" products");
    return QStringLiteral("Exported ") + what + QStringLiteral(" to ") + file.fileName() + QStringLiteral(" in ")
        + QDir::toNativeSeparators(file.absolutePath()) + QLatin1Char('.');
}

bool ProductsScreenModel::exportTo(const QString& path)
{
    try {
        exportDocument().writeTo(path);
    } catch (const DravikError& e) {
        setErrorMessage(e.message());
        return false;
    }
    clearError();
    return true;
}

QString ProductsScreenModel::refusedInOpenProduct() const
{
    // A product deleted has nothing left to correct.
    if (!m_editor || !m_selectedProductID || m_editor->product().id() != *m_selectedProductID || m_editor->product().isDeleted())
        return QString();
    return m_editor->refusedMessage();
}

void ProductsScreenModel::setErrorMessage(const QString& message, std::function<bool()> stillWrong)
{
    const bool changed = m_error.text() != message;
    m_error.set(message, std::move(stillWrong));
    if (changed)
        emit errorMessageChanged(m_error.text());
}
