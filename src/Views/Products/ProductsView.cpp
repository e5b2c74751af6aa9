/*
 * Runs the products section: a filter bar and painted list on the left, and on the right a stacked
 * area that shows either an empty state or one product editor. ProductsScreenModel holds the
 * store, filters, selection and import state; this view turns its signals into widget changes and
 * user actions into calls on it. Only one editor exists at a time: showSelection reuses it while
 * the same product stays selected and otherwise retires and replaces it. Typed but uncommitted
 * values are pushed into the record whenever the screen is hidden, the application quits or the
 * view is destroyed, always in the order editor first, then the screen's cost commit.
 */
#include "Views/Products/ProductsView.h"

#include "Components/EmptyStateView.h"
#include "Components/PlaceholderWidth.h"
#include "Components/ProgressSheet.h"
#include "Components/ListPane.h"
#include "Components/MessageLabel.h"
#include "Utilities/ColorText.h"
#include "Components/SymbolIcons.h"
#include "Components/UiLog.h"
#include "Models/Product.h"
#include "Services/AppEnvironment.h"
#include "Services/PlatformServices.h"
#include "Services/SessionStore.h"
#include "ViewModels/ProductEditorViewModel.h"
#include "ViewModels/ProductTypeLook.h"
#include "ViewModels/ProductsScreenModel.h"
#include "ViewModels/ProductsViewModel.h"
#include "ViewModels/RecordFilterModel.h"
#include "Views/Products/ProductEditorView.h"
#include "Views/Products/ProductListRowDelegate.h"

#include <QCoreApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

// With no session given, the environment's session is used.
ProductsView::ProductsView(AppEnvironment& environment, SessionStore* session, QWidget* parent)
    : QWidget(parent), m_environment(environment), m_session(session ? session : environment.session())
{
    setObjectName(QStringLiteral("productsView"));
    setWindowTitle(QStringLiteral("Products"));
    SessionStore* s = m_session;
    // The guard makes the current-user callback return nullptr once the session object is gone,
    // instead of reading a deleted object.
    QPointer<SessionStore> sessionGuard(s);
    m_screen = new ProductsScreenModel(environment, [sessionGuard] { return sessionGuard ? sessionGuard->currentUser() : nullptr; }, this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Its room is kept, so the list and the product stay where they were as a message comes and goes.
    m_error = new MessageLabel(this);
    m_error->setObjectName(QStringLiteral("productsErrorLabel"));
    m_error->setContentsMargins(12, 6, 12, 6);
    // Two lines of room are held even with no message, so the splitter below never shifts.
    m_error->holdLines(2);
    outer->addWidget(m_error);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("productsSplit"));
    split->setChildrenCollapsible(false);
    outer->addWidget(split, 1);

    QWidget* listPane = buildListPane();
    // The 380 px minimum together with setChildrenCollapsible(false) keeps the filter bar readable
    // however far the splitter is dragged.
    listPane->setMinimumWidth(380);
    split->addWidget(listPane);

    m_detail = new QStackedWidget(split);
    m_detail->setObjectName(QStringLiteral("productDetail"));
    // Wide enough for the editor's label column and a tax group's whole entry.
    m_detail->setMinimumWidth(490);
    m_emptyDetail = new EmptyStateView(QStringLiteral("square.and.pencil"), QStringLiteral("Select a product"),
                                       QStringLiteral("Choose a product from the list, or add a new one."), m_detail);
    m_emptyDetail->setObjectName(QStringLiteral("productDetailEmptyState"));
    m_detail->addWidget(m_emptyDetail);
    split->addWidget(m_detail);
    // Equal stretch factors share any extra width evenly between the list and the detail.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);

    connect(m_screen, &ProductsScreenModel::errorMessageChanged, this, &ProductsView::showError);
    // When the screen refuses to leave the open product, the keyboard goes to the editor field it
    // refused.
    connect(m_screen, &ProductsScreenModel::leaveRefused, this, [this] {
        if (m_editor)
            m_editor->focusRefusedField();
    });
    // A click only asks the screen to select; the list and editor follow through selectionChanged,
    // so a refused change leaves both where they were.
    connect(m_listPane, &ListPane::chosen, m_screen, [this](const QUuid& id) { m_screen->setSelectedProductID(id); });
    // The list is re-synced to the screen's choice before the editor is rebuilt.
    connect(m_screen, &ProductsScreenModel::selectionChanged, this, [this] {
        m_listPane->select(m_screen->selectedProductID());
        showSelection();
    });
    // A store change can change the new-product tooltip and the selected product, so both are
    // shown again.
    connect(m_screen, &ProductsScreenModel::storeChanged, this, [this] {
        m_newProduct->setToolTip(m_screen->newProductTooltip());
        showSelection();
    });
    connect(m_screen, &ProductsScreenModel::importProgressChanged, this, &ProductsView::showImportProgress);
    connect(m_screen, &ProductsScreenModel::importFinished, this, &ProductsView::importEnded);
    // Quitting with a product open still records its cost edit.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (!commitPendingCostChange())
            qCWarning(lcUi).noquote() << "What was typed into the open product could not be saved at quitting:" << m_screen->errorMessage();
    });

    // The tooltip and detail are set once here because the signals above only cover later changes.
    m_newProduct->setToolTip(m_screen->newProductTooltip());
    showSelection();
}

RecordFilterModel& ProductsView::listModel() const { return *m_screen->listModel(); }

ProductsView::~ProductsView()
{
    // Navigation, signing out, switching store and closing the window leave the product first;
    // this is the last chance to save what was typed while the store is open. The screen is
    // going, so a failure can only be logged.
    {
        // The screen's signals are blocked so that a failed commit cannot call back into this
        // half-destroyed view, for example to show an error.
        const QSignalBlocker quiet(m_screen);
        if (!commitPendingCostChange())
            qCWarning(lcUi).noquote() << "What was typed into the open product could not be saved:" << m_screen->errorMessage();
    }
    // Retired before Qt deletes the child widgets, so nothing the editor does while being torn
    // down writes into the product.
    if (m_editor)
        m_editor->retire();
}

ProductEditorView* ProductsView::editor() const
{
    return m_editor;
}

QWidget* ProductsView::buildListPane()
{
    auto* pane = new QWidget(this);
    pane->setObjectName(QStringLiteral("productsListPane"));
    auto* v = new QVBoxLayout(pane);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    auto* bar = new QWidget(pane);
    bar->setObjectName(QStringLiteral("productsFilterBar"));
    auto* rows = new QVBoxLayout(bar);
    rows->setContentsMargins(12, 10, 12, 10);
    rows->setSpacing(8);
    // The search field has a line of its own: beside the filters it was squeezed to a letter in a
    // narrow window.
    auto* searchRow = new QHBoxLayout;
    auto* row1 = new QHBoxLayout;
    auto* row2 = new QHBoxLayout;
    rows->addLayout(searchRow);
    rows->addLayout(row1);
    rows->addLayout(row2);
    ProductsViewModel& filters = m_screen->filters();

    m_search = new QLineEdit(bar);
    m_search->setObjectName(QStringLiteral("productSearchField"));
    m_search->setPlaceholderText(QStringLiteral("Search products"));
    m_search->setClearButtonEnabled(true);
    PlaceholderWidth::keepWhole(m_search);
    searchRow->addWidget(m_search, 1);
    // Each keystroke updates the search filter at once.
    connect(m_search, &QLineEdit::textChanged, &filters, &ProductsViewModel::setSearchText);

    m_typeFilter = new QComboBox(bar);
    m_typeFilter->setObjectName(QStringLiteral("productTypeFilter"));
    m_typeFilter->setAccessibleName(QStringLiteral("Type"));
    m_typeFilter->setToolTip(QStringLiteral("Show one type of product"));
    m_typeFilter->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // -1 stands for no type filter and becomes std::nullopt in the handler below; every other item
    // carries the type's integer value.
    m_typeFilter->addItem(QStringLiteral("All Types"), -1);
    m_typeFilter->insertSeparator(1);
    for (ProductType t : Enums::allCases<ProductType>())
        m_typeFilter->addItem(SymbolIcons::icon(ProductTypeLook::of(t).symbol), ProductTypeLook::of(t).plural, int(t));
    row1->addWidget(m_typeFilter);
    connect(m_typeFilter, &QComboBox::currentIndexChanged, this, [this](int index) {
        const int value = m_typeFilter->itemData(index).toInt();
        m_screen->filters().setTypeFilter(value < 0 ? std::nullopt : std::optional<ProductType>(ProductType(value)));
    });

    // The lambda captures the local layouts by reference and is only called while this function
    // runs.
    auto toggle = [&](const QString& title, const QString& objectName) {
        auto* b = new QPushButton(title, bar);
        b->setObjectName(objectName);
        b->setCheckable(true);
        row1->addWidget(b);
        return b;
    };
    m_lowStock = toggle(QStringLiteral("Low Stock"), QStringLiteral("lowStockToggle"));
    m_inactive = toggle(QStringLiteral("Inactive"), QStringLiteral("inactiveToggle"));
    row1->addStretch(1);
    connect(m_lowStock, &QPushButton::toggled, &filters, &ProductsViewModel::setShowOnlyLowStock);
    connect(m_inactive, &QPushButton::toggled, &filters, &ProductsViewModel::setShowOnlyInactive);

    auto* import = new QPushButton(SymbolIcons::icon(QStringLiteral("square.and.arrow.down")), QStringLiteral("Import"), bar);
    import->setObjectName(QStringLiteral("importButton"));
    import->setToolTip(QStringLiteral("Import products from a CSV file — the format Excel opens and saves natively."));
    auto* exportButton = new QPushButton(SymbolIcons::icon(QStringLiteral("square.and.arrow.up")), QStringLiteral("Export"), bar);
    exportButton->setObjectName(QStringLiteral("exportButton"));
    exportButton->setToolTip(QStringLiteral("Export all products to a CSV file you can open and edit in Excel."));
    row2->addWidget(import);
    row2->addWidget(exportButton);
    row2->addStretch(1);
    connect(import, &QPushButton::clicked, this, &ProductsView::importProducts);
    connect(exportButton, &QPushButton::clicked, this, &ProductsView::exportProducts);

    auto* newButtons = new QHBoxLayout;
    newButtons->setSpacing(1);
    // The icons are tinted with the highlighted-text colour so they match the filled stylesheet
    // set just below.
    m_newProduct = new QPushButton(SymbolIcons::icon(QStringLiteral("plus"), palette().color(QPalette::HighlightedText)), QStringLiteral("New Product"), bar);
    m_newProduct->setObjectName(QStringLiteral("newProductButton"));
    m_newTypeButton = new QPushButton(SymbolIcons::icon(QStringLiteral("chevron.down"), palette().color(QPalette::HighlightedText)), QString(), bar);
    m_newTypeButton->setObjectName(QStringLiteral("newProductTypeButton"));
    m_newTypeButton->setToolTip(QStringLiteral("New Inventory Item, Non-Inventory Item, or Service"));
    m_newTypeButton->setAccessibleName(QStringLiteral("New Inventory Item, Non-Inventory Item, or Service"));
    const QString filled = QStringLiteral("QPushButton { background-color: palette(highlight); color: palette(highlighted-text); "
                                          "border-radius: 5px; padding: 4px 10px; }");
    m_newProduct->setStyleSheet(filled);
    m_newTypeButton->setStyleSheet(filled);
    newButtons->addWidget(m_newProduct);
    newButtons->addWidget(m_newTypeButton);
    row2->addLayout(newButtons);
    // The main button makes a product with no type given; the chevron offers the type choice.
    connect(m_newProduct, &QPushButton::clicked, this, [this] { newProduct(std::nullopt); });
    connect(m_newTypeButton, &QPushButton::clicked, this, &ProductsView::showNewTypeChooser);

    v->addWidget(bar);
    m_emptyList = new EmptyStateView(QStringLiteral("shippingbox"), QStringLiteral("No products"),
                                     QStringLiteral("Add a product or clear your filters."));
    m_emptyList->setObjectName(QStringLiteral("productsEmptyState"));
    m_listPane = new ListPane(m_screen->listModel(), m_emptyList, QStringLiteral("productsList"), pane);
    m_list = qobject_cast<QListView*>(m_listPane->view());
    // The delegate is parented to the list, so it is deleted with it.
    m_list->setItemDelegate(new ProductListRowDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    v->addWidget(m_listPane, 1);
    return pane;
}

void ProductsView::showSelection()
{
    // Without a store nothing counts as selected, which shows the empty state.
    Product* product = m_screen->hasStore() ? m_screen->selectedProduct() : nullptr;
    // The same product is still selected: the editor's view model is updated and the form
    // refreshed in place, keeping its widgets and keyboard focus.
    if (m_editor && product && &m_editor->viewModel().product() == product) {
        m_screen->updateEditor(m_editor->viewModel());
        m_editor->refresh();
        return;
    }
    // The old editor is retired before it is removed so it stops writing into its product, and
    // deleteLater lets any of its own handler still running finish first.
    if (m_editor) {
        m_editor->retire();
        m_detail->removeWidget(m_editor);
        m_editor->deleteLater();
        m_editor = nullptr;
    }
    if (!product) {
        m_detail->setCurrentWidget(m_emptyDetail);
        return;
    }
    // The editor takes ownership of the view model that makeEditor returns.
    m_editor = new ProductEditorView(m_screen->makeEditor(), m_environment.messagePresenter(), m_detail);
    m_detail->addWidget(m_editor);
    m_detail->setCurrentWidget(m_editor);
}

void ProductsView::showError(const QString& message)
{
    m_error->setMessage(message);
}

void ProductsView::newProduct(std::optional<ProductType> type)
{
    if (!m_screen->hasStore())
        return;
    // Numbers typed into the open product are committed before the screen creates the new one.
    if (m_editor)
        m_editor->commitPendingEdits();
    // A refused or failed creation leaves the form as it was.
    if (!m_screen->newProduct(type))
        return;
    if (m_editor) {
        // Whatever editor is showing once the screen has made the product gets its name field
        // focused and selected, ready to be typed over.
        if (auto* name = m_editor->findChild<QLineEdit*>(QStringLiteral("productNameField"))) {
            name->setFocus();
            name->selectAll();
        }
    }
}

void ProductsView::showNewTypeChooser()
{
    // The chooser is built on first use and reused after that; being a Qt::Popup, it closes when a
    // click lands outside it.
    if (!m_chooser) {
        m_chooser = new QFrame(this, Qt::Popup);
        m_chooser->setObjectName(QStringLiteral("newProductTypeChooser"));
        m_chooser->setFrameShape(QFrame::StyledPanel);
        m_chooser->setFixedWidth(240);
        auto* v = new QVBoxLayout(m_chooser);
        v->setContentsMargins(12, 12, 12, 12);
        auto* headline = new QLabel(QStringLiteral("New…"), m_chooser);
        QFont f = headline->font();
        f.setBold(true);
        headline->setFont(f);
        v->addWidget(headline);
        // One coloured button for each product type, in the enum's order.
        for (ProductType t : Enums::allCases<ProductType>()) {
            const ProductTypeLook& look = ProductTypeLook::of(t);
            auto* b = new QPushButton(SymbolIcons::icon(look.symbol, Qt::white), look.label, m_chooser);
            b->setObjectName(QStringLiteral("newProductType_") + Enums::rawValue(t));
            b->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: white; text-align: left; border-radius: 5px; "
                                            "padding: 6px 10px; }")
                                 .arg(ColorText::fromHex(look.tint).name()));
            v->addWidget(b);
            // The popup is hidden before the product is made, so focus can move into the new
            // editor.
            connect(b, &QPushButton::clicked, this, [this, t] {
                m_chooser->hide();
                newProduct(t);
            });
        }
    }
    m_chooser->adjustSize();
    // The chooser's right edge lines up with the chevron's and its top sits just under it: with a
    // 30 px button and the 240 px chooser it starts 210 px to the button's left.
    m_chooser->move(m_newTypeButton->mapToGlobal(QPoint(m_newTypeButton->width() - m_chooser->width(), m_newTypeButton->height())));
    m_chooser->show();
    // The first button found gets the keyboard, so the arrow keys and Return work straight away.
    if (auto* first = m_chooser->findChild<QPushButton*>())
        first->setFocus();
}

void ProductsView::importProducts()
{
    FileDialogs* dialogs = m_environment.fileDialogs();
    // Without file dialogs or a store the button does nothing.
    if (!dialogs || !m_screen->hasStore())
        return;
    const auto path = dialogs->chooseFileToOpen(QStringLiteral("Import Products"),
                                                {QStringLiteral("CSV files (*.csv)"), QStringLiteral("Text files (*.txt)")});
    // An empty result means the dialog was cancelled.
    if (!path)
        return;
    m_screen->importFile(*path);
}

void ProductsView::showImportProgress()
{
    // Progress reported after the import has stopped running opens no sheet.
    if (!m_screen->isImporting())
        return;
    // The sheet is created on the first report and only updated on later ones.
    if (!m_importProgress) {
        m_importProgress = new ProgressSheet(QStringLiteral("Import Products"), this);
        m_importProgress->setObjectName(QStringLiteral("importProgressDialog"));
        // Cancel goes straight to the screen; whether it is offered is set below on every report.
        connect(m_importProgress, &ProgressSheet::cancelRequested, m_screen, &ProductsScreenModel::cancelImport);
        m_importProgress->show();
    }
    m_importProgress->setLabelText(m_screen->importStatusText());
    m_importProgress->setValue(m_screen->importPercent());
    // The save cannot be stopped half-way.
    m_importProgress->setCancelOffered(m_screen->importCanBeCancelled());
}

void ProductsView::importEnded()
{
    if (m_importProgress) {
        ProgressSheet* sheet = m_importProgress;
        // The member is cleared first, so a progress report arriving while the sheet closes does
        // not touch it.
        m_importProgress = nullptr;
        // Disconnected from the screen so a late cancel click cannot reach an import that has
        // already ended.
        sheet->disconnect(m_screen);
        sheet->close();
        // Cancel may be the click under way.
        sheet->deleteLater();
    }
    // The editor is brought up to date with whatever the import left selected.
    showSelection();
    // The import alert is shown, and then cleared, only when there is a presenter to show it.
    if (MessagePresenter* presenter = m_environment.messagePresenter()) {
        presenter->showMessage(QStringLiteral("Import Products"), m_screen->importAlertMessage());
        m_screen->clearImportAlert();
    }
}

void ProductsView::exportProducts()
{
    FileDialogs* dialogs = m_environment.fileDialogs();
    if (!dialogs || !m_screen->hasStore())
        return;
    const auto path = dialogs->chooseFileToSave(QStringLiteral("Export Products"), ProductsScreenModel::exportFileName(),
                                                {QStringLiteral("CSV files (*.csv)")});
    if (!path)
        return;
    // The summary appears only after a successful export, and counts every product the screen
    // holds.
    if (m_screen->exportTo(*path)) {
        if (MessagePresenter* presenter = m_environment.messagePresenter())
            presenter->showMessage(QStringLiteral("Export Products"),
                                   ProductsScreenModel::exportDoneMessage(m_screen->products().size(), *path));
    }
}

bool ProductsView::commitPendingCostChange()
{
    // With no store there is nothing to save, which counts as success.
    if (!m_screen->hasStore())
        return true;
    // The editor pushes typed text into the record first, so the screen's commit sees it.
    if (m_editor)
        m_editor->commitPendingEdits();
    return m_screen->commitPendingCostChange();
}

void ProductsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous shows, such as restoring a minimised window, do not count as entering the
    // section; only those the application makes call appear.
    if (!event->spontaneous() && m_screen->hasStore())
        m_screen->appear();
}

void ProductsView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A minimised window is not a closed product; leaving the section is.
    if (!event->spontaneous() && !commitPendingCostChange())
        qCWarning(lcUi).noquote() << "What was typed into the open product could not be saved as the screen was hidden:" << m_screen->errorMessage();
}
