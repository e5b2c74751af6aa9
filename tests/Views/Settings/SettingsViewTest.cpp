/*
 * Exercises the whole settings screen through its widgets, over the shared settings fixture and
 * its fakes. The tests cover the loading state, section order, keystroke saving, the currency
 * symbol reaching other screens, and taxes reaching the product editor. They also cover wheel
 * handling, confirmed deletion, refused input, receipt printer and cash drawer tests, user
 * accounts, and links to other screens. Optional sections are registered in process-wide slots, so
 * several tests empty those slots first and again afterwards. The helpers find widgets by object
 * name and order rows by their position on screen. A HeldTaskRunner lets printer work be held and
 * released step by step.
 */
#include "Views/Settings/SettingsView.h"

#include "Components/EmptyStateView.h"
#include "Components/MessageLabel.h"
#include "Components/StatCard.h"
#include "Models/FieldLengths.h"
#include "Models/Tax.h"
#include "Services/DeviceNotices.h"
#include "Services/AppSection.h"
#include "Services/CashDrawerSettings.h"
#include "Services/TaxSetup.h"
#include "ViewModels/ProductDefaultsSettingsModel.h"
#include "Views/Inventory/InventoryView.h"
#include "Views/Products/ProductEditorView.h"
#include "ViewModels/RecordFilterModel.h"
#include "Views/Products/ProductsView.h"
#include "Views/Settings/SettingsScreenFixture.h"
#include "Views/Settings/UserAccountsSection.h"
#include "Views/Stores/BackupSettingsSection.h"
#include "support/ScreenTestSupport.h"
#include "support/HeldTaskRunner.h"

#include <QDialog>
#include <QLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using SettingsSF = SettingsScreenFixture;

// The screen over fake printers: document and raw jobs are kept, one receipt printer is listed,
// and the drawer is the till's own, over the settings and the raw transport.
struct SettingsPrintingFixture : SettingsScreenFixture {
    // Keeps each document print job, with its title, queue and contents, and can be told to fail.
    FakeDocumentPrinter documents;
    // Keeps each raw job's queue and bytes, which is where a drawer kick through the receipt
    // printer lands.
    FakeRawPrintTransport raw;

    SettingsPrintingFixture()
    {
        env.setDocumentPrinter(&documents);
        env.setRawPrintTransport(&raw);
        // The base fixture's constructor runs first and installs a FakeCashDrawer; clearing it
        // here means openings no longer go to that fake.
        env.setCashDrawer(nullptr);
        // Each entry pairs a queue name with a shown name. The picker shows "Epson TM-T20", while
        // the settings store "Thermal".
        printers.printers = {{QStringLiteral("Thermal"), QStringLiteral("Epson TM-T20")}};
    }
};

// The titles of the screen's sections, top to bottom.
QStringList settingsSectionTitles(const SettingsView& view)
{
    QStringList out;
    // While the screen is still loading there is no content widget, so the list comes back empty.
    QWidget* content = SettingsSF::find<QWidget>(&view, QStringLiteral("settingsContent"));
    if (!content)
        return out;
    QLayout* column = content->layout();
    for (int i = 0; i < column->count(); ++i) {
        QWidget* w = column->itemAt(i)->widget();
        if (!w)
            continue;
        // A section may be a group box itself or wrap one; for a wrapper, the first group box
        // found under it supplies the title.
        auto* box = qobject_cast<QGroupBox*>(w);
        if (!box)
            box = w->findChild<QGroupBox*>();
        if (box)
            out << box->title().replace(QStringLiteral("&&"), QStringLiteral("&"));
    }
    return out;
}

// The row widgets of one kind, in the order they stand.
QList<QWidget*> settingsRowsNamed(const QWidget* root, const QString& name)
{
    QList<QWidget*> rows;
    // Hidden widgets are skipped, so a row kept but hidden does not count.
    for (QWidget* w : root->findChildren<QWidget*>(name))
        if (!w->isHidden())
            rows << w;
    // Sorting by global y gives the order a person sees, not the order the widgets were created
    // in.
    std::sort(rows.begin(), rows.end(), [](QWidget* a, QWidget* b) { return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y(); });
    return rows;
}

// Returns the first visible tax row whose name field holds the given text, or null when none does.
QWidget* settingsTaxRow(const QWidget* root, const QString& name)
{
    for (QWidget* row : settingsRowsNamed(root, QStringLiteral("taxRow")))
        if (row->findChild<QLineEdit*>(QStringLiteral("taxNameField"))->text() == name)
            return row;
    return nullptr;
}

// Same lookup as for tax rows, matching a tax group block by its name field.
QWidget* settingsGroupBlock(const QWidget* root, const QString& name)
{
    for (QWidget* block : settingsRowsNamed(root, QStringLiteral("taxGroupBlock")))
        if (block->findChild<QLineEdit*>(QStringLiteral("groupNameField"))->text() == name)
            return block;
    return nullptr;
}

// Entries with empty text are left out, so only named entries are compared.
QStringList settingsComboTexts(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        if (!box->itemText(i).isEmpty())
            out << box->itemText(i);
    return out;
}

// A fixed size keeps scrolling the same from run to run. Showing the view as the active window
// lets focus and key clicks reach its fields.
void settingsShow(SettingsView& view)
{
    view.resize(1100, 900);
    showAsActiveWindow(view);
}

// Other screens' tests register the built sections; these tests count the settings' own.
void settingsClearOptionalSections()
{
    // Registering an empty factory leaves a slot with no section.
    for (auto slot : {SettingsView::Slot::stores, SettingsView::Slot::accounting, SettingsView::Slot::backup})
        SettingsView::registerSection(slot, {});
}

} // namespace

TEST(SettingsView, ShowsOnlyLoadingUntilTheStoreHasItsSettings)
{
    // Another test in the same process may have filled the optional slots, which would change the
    // section count.
    settingsClearOptionalSections();
    // Passing false leaves the store without a settings record, so the screen has nothing to show
    // but its loading state.
    SettingsScreenFixture f(false);
    SettingsView view(f.env, f.session, &f.bus);
    settingsShow(view);
    auto* loading = f.find<EmptyStateView>(&view, QStringLiteral("settingsLoadingState"));
    ASSERT_NE(loading, nullptr);
    EXPECT_TRUE(loading->isVisible());
    EXPECT_EQ(loading->title(), QStringLiteral("Loading settings…"));
    EXPECT_EQ(loading->icon(), QStringLiteral("gearshape"));
    EXPECT_EQ(f.find<QLabel>(&view, QStringLiteral("settingsTitle")), nullptr);
    EXPECT_TRUE(settingsSectionTitles(view).isEmpty());

    // Creating the settings and settling lets the screen swap the loading state for the sections.
    f.env.loadOrCreateSettings();
    f.settle();
    EXPECT_FALSE(loading->isVisible());
    EXPECT_EQ(f.find<QLabel>(&view, QStringLiteral("settingsTitle"))->text(), QStringLiteral("Settings"));
    // Ten, the screen's own sections, since the optional slots were emptied.
    EXPECT_EQ(settingsSectionTitles(view).size(), 10);
}

TEST(SettingsView, SectionsStandInTheirOrderWithOtherFeaturesInTheirPlaces)
{
    settingsClearOptionalSections();
    SettingsScreenFixture f;
    const QStringList own{"Business Identity", "Currency & Tax", "Taxes", "Receipt", "Cash Drawer", "Products & Inventory",
                          "Loyalty Points", "Approvals & Audit Log", "Services, Staff & Appointments", "User Accounts"};
    {
        SettingsView view(f.env, f.session, &f.bus);
        EXPECT_EQ(settingsSectionTitles(view), own);
    }
    auto boxed = [](const QString& title) {
        // Each factory makes a plain group box with the title, enough for settingsSectionTitles to
        // read.
        return [title](AppEnvironment&, SessionStore&, POSActionBus*, AppSettings&, QWidget* parent) -> QWidget* {
            return new QGroupBox(title, parent);
        };
    };
    SettingsView::registerSection(SettingsView::Slot::stores, boxed(QStringLiteral("Stores")));
    SettingsView::registerSection(SettingsView::Slot::accounting, boxed(QStringLiteral("Accounting Export")));
    SettingsView::registerSection(SettingsView::Slot::backup, boxed(QStringLiteral("Backup & Restore")));
    QStringList titles;
    {
        SettingsView view(f.env, f.session, &f.bus);
        titles = settingsSectionTitles(view);
    }
    // The slots are emptied before the check, so a failing expectation does not leave them filled
    // for later tests.
    for (auto slot : {SettingsView::Slot::stores, SettingsView::Slot::accounting, SettingsView::Slot::backup})
        SettingsView::registerSection(slot, {});
    QStringList expected = own;
    // Each insert at index 9 lands before the previous one. The order becomes "Services, Staff &
    // Appointments", then "Accounting Export", "Backup & Restore" and "Stores", with "User
    // Accounts" last.
    expected.insert(9, QStringLiteral("Stores"));
    expected.insert(9, QStringLiteral("Backup & Restore"));
    expected.insert(9, QStringLiteral("Accounting Export"));
    EXPECT_EQ(titles, expected);
}

TEST(SettingsView, TypingTheBusinessNameSavesEveryKeystroke)
{
    SettingsScreenFixture f;
    SettingsView view(f.env, f.session, &f.bus);
    settingsShow(view);
    auto* name = f.find<QLineEdit>(&view, QStringLiteral("businessNameField"));
    ASSERT_NE(name, nullptr);
    // A new settings record starts with this business name.
    EXPECT_EQ(name->text(), QStringLiteral("My Retail Store"));
    name->setFocus();
    name->selectAll();
    QTest::keyClick(name, Qt::Key_Backspace);
    EXPECT_TRUE(f.settings->businessName().isEmpty());
    QTest::keyClicks(name, QStringLiteral("Ama"));
    EXPECT_EQ(f.settings->businessName(), QStringLiteral("Ama"));
    // Nothing is left pending, so each keystroke was saved as it was stored.
    EXPECT_FALSE(f.ctx.hasChanges());
}

TEST(SettingsView, TheCurrencySymbolShowsOnTheInventoryScreenAtOnce)
{
    SettingsScreenFixture f;
    f.product(QStringLiteral("Rice"), 2.5, 4);
    InventoryView inventory(&f.env, f.session);
    auto value = [&] { return f.find<StatCard>(&inventory, QStringLiteral("stockValueCard"))->value(); };
    // 2.5 × 4 in stock is 10.00, shown with the default cedi sign.
    EXPECT_EQ(value(), QStringLiteral("₵10.00"));

    SettingsView view(f.env, f.session, &f.bus);
    settingsShow(view);
    auto* symbol = f.find<QLineEdit>(&view, QStringLiteral("currencySymbolField"));
    symbol->setFocus();
    symbol->selectAll();
    // The new symbol replaces the selected one, trailing space included.
    QTest::keyClicks(symbol, QStringLiteral("GH$ "));
    f.settle();
    // The inventory card picks up the symbol after settling, with no reopening, and puts the
    // amount right after it.
    EXPECT_EQ(value(), QStringLiteral("GH$ 10.00"));
    // The loyalty rows and the discount unit follow it too.
    EXPECT_EQ(f.find<QLabel>(&view, QStringLiteral("spendSymbol"))->text(), QStringLiteral("GH$ "));
    // Entry 1 is the symbol followed by " per sale", hence the two spaces.
    EXPECT_EQ(f.find<QComboBox>(&view, QStringLiteral("discountLimitUnitPicker"))->itemText(1), QStringLiteral("GH$  per sale"));
}

TEST(SettingsView, ATaxAddedInTheEditorIsOfferedByTheProductEditor)
{
    SettingsScreenFixture f;
    Product* rice = f.product(QStringLiteral("Rice"), 2.5, 4);
    SettingsView view(f.env, f.session, &f.bus);
    settingsShow(view);
    // Rice gets the store's default tax group and is saved before the editor changes anything.
    TaxSetup::applyDefault(*rice, f.ctx, f.settings);
    f.ctx.save();
    f.settle();

    // A new tax row appears named "New Tax" until it is renamed.
    settingsClick(f.find<QPushButton>(&view, QStringLiteral("addTaxButton")));
    QWidget* added = settingsTaxRow(&view, QStringLiteral("New Tax"));
    ASSERT_NE(added, nullptr);
    QLineEdit* name = added->findChild<QLineEdit*>(QStringLiteral("taxNameField"));
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Tourism Levy"));
    ScreenTest::retype(added->findChild<QLineEdit*>(QStringLiteral("taxRateField")), QStringLiteral("1"), true);
    QWidget* standard = settingsGroupBlock(&view, TaxSetup::standardGroupName());
    ASSERT_NE(standard, nullptr);
    QCheckBox* tick = nullptr;
    // A tick is labelled with the tax's name and rate in brackets; the last match found is used.
    for (QCheckBox* t : standard->findChildren<QCheckBox*>(QStringLiteral("taxTick")))
        if (t->text() == QStringLiteral("Tourism Levy (1%)"))
            tick = t;
    settingsClick(tick);
    // VAT at 15% plus 5% in the group's other taxes was 20%; ticking the 1% levy gives 21%. Rice's
    // rate follows at once.
    EXPECT_EQ(standard->findChild<QLabel*>(QStringLiteral("groupTotalLabel"))->text(), QStringLiteral("21%"));
    EXPECT_DOUBLE_EQ(rice->taxRate(), 0.21);
    settingsClick(f.find<QPushButton>(&view, QStringLiteral("addTaxGroupButton")));
    f.settle();
    // A group's name is as long as the product import takes it.
    QWidget* newGroup = settingsGroupBlock(&view, QStringLiteral("New Tax Group"));
    ASSERT_NE(newGroup, nullptr);
    EXPECT_EQ(newGroup->findChild<QLineEdit*>(QStringLiteral("groupNameField"))->maxLength(), FieldLengths::taxGroupName);

    ProductsView products(f.env, &f.session);
    products.resize(1100, 720);
    showAsActiveWindow(products);
    const RecordFilterModel& list = products.listModel();
    ASSERT_EQ(list.rowCount(), 1);
    QTest::mouseClick(products.list()->viewport(), Qt::LeftButton, {}, products.list()->visualRect(list.index(0, 0)).center());
    ASSERT_NE(products.editor(), nullptr);
    auto* picker = f.find<QComboBox>(products.editor(), QStringLiteral("productTaxesPicker"));
    // Each group is offered with its total. The new group has no taxes ticked, so it shows 0%.
    EXPECT_EQ(settingsComboTexts(picker), QStringList({"Standard (VAT + NHIL + GETFund) — 21%", "New Tax Group — 0%"}));
    EXPECT_EQ(picker->currentText(), QStringLiteral("Standard (VAT + NHIL + GETFund) — 21%"));
    // The caption under the picker names each tax in the chosen group, now including the new levy.
    EXPECT_TRUE(f.find<QLabel>(products.editor(), QStringLiteral("taxBreakdownCaption"))->text().contains(QStringLiteral("Tourism Levy")));
}

TEST(SettingsView, TheWheelOverAnUnfocusedDropDownOrSpinBoxScrollsThePageAndChangesNothing)
{
    settingsClearOptionalSections();
    // The backup section is registered only so that its reminder stepper is on the page.
    SettingsView::registerSection(SettingsView::Slot::backup, [](AppEnvironment& e, SessionStore&, POSActionBus*, AppSettings& s, QWidget* p) {
        return new BackupSettingsSection(e, s, p);
    });
    SettingsScreenFixture f;
    // A second group gives the default group picker more than one entry, so turning it could pick
    // another.
    f.ctx.create<TaxGroup>(QStringLiteral("Zero Rated"), std::vector<Tax*>{}, qint64(9));
    f.ctx.save();
    SettingsView view(f.env, f.session, &f.bus);
    // The slots are emptied as soon as the view is built; the view keeps the section it already
    // made.
    settingsClearOptionalSections();
    view.resize(1100, 720);
    showAsActiveWindow(view);
    auto* scroll = f.find<QScrollArea>(&view, QStringLiteral("settingsScroll"));
    ASSERT_NE(scroll, nullptr);
    QScrollBar* page = scroll->verticalScrollBar();
    QWidget* vat = settingsTaxRow(&view, QStringLiteral("VAT"));
    ASSERT_NE(vat, nullptr);
    // Guarded: the tax rows and group blocks are made again when the taxes change.
    const QPointer<QComboBox> mode = vat->findChild<QComboBox*>(QStringLiteral("taxModePicker"));
    const QPointer<QComboBox> defaultGroup = f.find<QComboBox>(&view, QStringLiteral("defaultTaxGroupPicker"));
    const QPointer<QSpinBox> reminder = f.find<QSpinBox>(&view, QStringLiteral("backupReminderDaysStepper"));
    ASSERT_TRUE(mode && defaultGroup && reminder);
    const QPointer<QLabel> standardTotal =
        settingsGroupBlock(&view, TaxSetup::standardGroupName())->findChild<QLabel*>(QStringLiteral("groupTotalLabel"));
    ASSERT_NE(standardTotal, nullptr);
    // True only while none of the four guarded controls has been deleted by a rebuild.
    const auto stillThere = [&] { return mode && defaultGroup && reminder && standardTotal; };
    const QString total = standardTotal->text();
    const QString group = defaultGroup->currentText();
    const int days = f.settings->backupReminderDays();
    ASSERT_EQ(mode->currentIndex(), 0);
    ASSERT_GT(defaultGroup->count(), 1);

    // Each turn is one that would change the control's value (down a drop-down's list goes to
    // its next entry).
    struct Turn {
        QPointer<QWidget> control;
        int notches;
    };
    // Picks the direction that would move to a neighbour. At index 0, a turn down goes to the next
    // entry; past it, a turn up goes to the one before.
    const int groupTurn = defaultGroup->currentIndex() > 0 ? 1 : -1;
    for (const Turn& turn : {Turn{mode.data(), -1}, Turn{defaultGroup.data(), groupTurn}, Turn{reminder.data(), -1}}) {
        ASSERT_NE(turn.control, nullptr) << "the control is still there";
        // A 200-pixel margin leaves room for the page to scroll either way around the control.
        scroll->ensureWidgetVisible(turn.control, 0, 200);
        // Events are run so any rebuild happens, hence the control is checked again.
        QCoreApplication::processEvents();
        ASSERT_NE(turn.control, nullptr) << "the control is still there";
        const int before = page->value();
        // The page must have room to move in the wheel's direction; otherwise an unmoved page
        // would prove nothing.
        ASSERT_TRUE(turn.notches < 0 ? before < page->maximum() : before > 0) << turn.control->objectName().toStdString();
        ScreenTest::turnWheel(turn.control, turn.notches);
        // Each unfocused control must neither take focus nor its value, and the page must scroll
        // instead.
        EXPECT_FALSE(turn.control->hasFocus()) << turn.control->objectName().toStdString();
        EXPECT_NE(page->value(), before) << turn.control->objectName().toStdString() << ": the page did not scroll";
    }
    ASSERT_TRUE(stillThere()) << "the controls are still there";
    EXPECT_EQ(mode->currentIndex(), 0);
    EXPECT_EQ(standardTotal->text(), total);
    // A turn on the mode picker would have changed a tax, so every stored tax still not compound
    // shows it did not.
    for (Tax* tax : f.ctx.fetch(FetchDescriptor<Tax>()))
        EXPECT_FALSE(tax->isCompound()) << tax->name().toStdString();
    EXPECT_EQ(defaultGroup->currentText(), group);
    EXPECT_EQ(reminder->value(), days);
    EXPECT_EQ(f.settings->backupReminderDays(), days);
    EXPECT_FALSE(f.ctx.hasChanges());

    // Chosen with the keyboard first, the control takes the wheel and the page stays.
    scroll->ensureWidgetVisible(reminder, 0, 200);
    // Focus given by keyboard, so the stepper takes the wheel itself.
    reminder->setFocus(Qt::TabFocusReason);
    const int before = page->value();
    ScreenTest::turnWheel(reminder, -1);
    // One notch down lowers the days by one, stored at once, and the page stays where it was.
    EXPECT_EQ(reminder->value(), days - 1);
    EXPECT_EQ(f.settings->backupReminderDays(), days - 1);
    EXPECT_EQ(page->value(), before);
}

TEST(SettingsView, DeletingATaxAsksFirst)
{
    SettingsScreenFixture f;
    SettingsView view(f.env, f.session, &f.bus);
    settingsShow(view);
    QWidget* vat = settingsTaxRow(&view, QStringLiteral("VAT"));
    ASSERT_NE(vat, nullptr);
    settingsClick(vat->findChild<QToolButton*>(QStringLiteral("deleteTaxButton")));
    // The scripted platform refuses this first confirmation, so VAT stays.
    ASSERT_EQ(f.platform.confirmations.size(), 1);
    // The recorded text holds the title, message, button text and its style, separated by " | ".
    EXPECT_EQ(f.platform.confirmations[0],
              QStringLiteral("Delete VAT? | Delete VAT?\n\nIt comes out of every tax group, so products in those groups are charged "
                             "less from now on. Past sales keep the tax they were charged. | Delete | destructive"));
    EXPECT_NE(settingsTaxRow(&view, QStringLiteral("VAT")), nullptr);

    f.platform.confirmAnswer = true;
    // The row is looked up again, since the rows are rebuilt when the taxes change.
    settingsClick(settingsTaxRow(&view, QStringLiteral("VAT"))->findChild<QToolButton*>(QStringLiteral("deleteTaxButton")));
    // Lets the screen rebuild its tax rows after the deletion.
    QCoreApplication::processEvents();
    EXPECT_EQ(settingsTaxRow(&view, QStringLiteral("VAT")), nullptr);
    // The default taxes were three; two remain.
    EXPECT_EQ(settingsRowsNamed(&view, QStringLiteral("taxRow")).size(), 2);
    EXPECT_EQ(settingsGroupBlock(&view, TaxSetup::standardGroupName())->findChild<QLabel*>(QStringLiteral("groupTotalLabel"))->text(),
              QStringLiteral("5%"));
    // The default group cannot be deleted.
    EXPECT_FALSE(settingsGroupBlock(&view, TaxSetup::standardGroupName())->findChild<QToolButton*>(QStringLiteral("deleteGroupButton"))->isEnabled());
}

TEST(SettingsView, ARefusedNumberStaysInItsFieldWithItsMessageAndTheStoredValueUnchanged)
{
    SettingsScreenFixture f;
    SettingsView view(f.env, f.session, &f.bus);
    settingsShow(view);
    auto* threshold = f.find<QLineEdit>(&view, QStringLiteral("reorderThresholdField"));
    // The refusal stands under the field; the section's message does not say it again.
    auto* message = f.find<MessageLabel>(&view, QStringLiteral("reorderThresholdMessage"));
    auto* section = f.find<MessageLabel>(&view, QStringLiteral("productsMessage"));
    EXPECT_EQ(threshold->text(), QStringLiteral("5"));
    // A negative threshold is refused.
    ScreenTest::retype(threshold, QStringLiteral("-4"), true);
    EXPECT_EQ(message->message(), ProductDefaultsSettingsModel::thresholdMessage());
    EXPECT_FALSE(section->hasMessage());
    EXPECT_EQ(threshold->text(), QStringLiteral("-4")) << "kept to be corrected";
    // The stored threshold keeps its old value while the refused text stays in the field.
    EXPECT_EQ(f.settings->lowStockDefaultThreshold(), 5);
    ScreenTest::retype(threshold, QStringLiteral("8"), true);
    // An accepted value clears the field's message and is stored.
    EXPECT_FALSE(message->hasMessage());
    EXPECT_EQ(f.settings->lowStockDefaultThreshold(), 8);
}

TEST(SettingsView, TestDrawerOpensTheEnvironmentsDrawer)
{
    SettingsScreenFixture f;
    SettingsView view(f.env, f.session, &f.bus);
    settingsShow(view);
    auto* result = f.find<QLabel>(&view, QStringLiteral("drawerMessage"));
    settingsClick(f.find<QPushButton>(&view, QStringLiteral("testDrawerButton")));
    // With the default connection, the fixture's fake drawer is opened once and the screen says
    // the opening was simulated.
    EXPECT_EQ(f.drawer.openings, 1);
    EXPECT_EQ(result->text(), QStringLiteral("Simulated drawer \"opened\" — choose Through the receipt printer to open a real drawer."));

    auto* pinPicker = f.find<QComboBox>(&view, QStringLiteral("drawerPinPicker"));
    // The pin picker is shown only for a drawer opened through the receipt printer.
    EXPECT_FALSE(pinPicker->isVisible());
    settingsChoose(f.find<QComboBox>(&view, QStringLiteral("drawerConnectionPicker")), QStringLiteral("Through the receipt printer"));
    EXPECT_EQ(f.settings->cashDrawerConnectionRaw(), QStringLiteral("receiptPrinter"));
    EXPECT_TRUE(pinPicker->isVisible());
    // Changing the connection clears the previous test's result.
    EXPECT_TRUE(result->text().isEmpty());
    // The fake drawer fails with this text, which the screen shows after its own wording.
    f.drawer.failWith = QStringLiteral("lp: The printer is not responding.");
    settingsClick(f.find<QPushButton>(&view, QStringLiteral("testDrawerButton")));
    EXPECT_EQ(result->text(), QStringLiteral("The printer didn't accept the command: lp: The printer is not responding."));

    // Switched off, the drawer's other controls are too.
    settingsClick(f.find<QCheckBox>(&view, QStringLiteral("drawerEnabledToggle")));
    EXPECT_FALSE(f.settings->cashDrawerEnabled());
    EXPECT_FALSE(f.find<QPushButton>(&view, QStringLiteral("testDrawerButton"))->isEnabled());
    EXPECT_FALSE(f.find<QComboBox>(&view, QStringLiteral("drawerConnectionPicker"))->isEnabled());
    // Switching the drawer off also clears the last result.
    EXPECT_TRUE(result->text().isEmpty());
}

TEST(SettingsView, TestPrintGoesThroughTheReceiptServiceAndTestDrawerThroughTheRawTransport)
{
    SettingsPrintingFixture f;
    FakeDocumentPrinter& documents = f.documents;
    FakeRawPrintTransport& raw = f.raw;
    SettingsView view(f.env, f.session, &f.bus);
    settingsShow(view);

    auto* printResult = f.find<QLabel>(&view, QStringLiteral("printerMessage"));
    // Chosen by its shown name; the settings get the queue name.
    settingsChoose(f.find<QComboBox>(&view, QStringLiteral("receiptPrinterPicker")), QStringLiteral("Epson TM-T20"));
    settingsClick(f.find<QPushButton>(&view, QStringLiteral("testPrintButton")));
    ASSERT_EQ(documents.jobs.size(), 1u);
    EXPECT_EQ(documents.jobs[0].jobTitle, QStringLiteral("TEST PRINT"));
    EXPECT_EQ(documents.jobs[0].queue, QStringLiteral("Thermal"));
    // The test receipt reaches the document printer as a PDF.
    EXPECT_TRUE(documents.jobs[0].contents.startsWith("%PDF"));
    EXPECT_EQ(printResult->text(), QStringLiteral("Test receipt sent to Epson TM-T20."));
    documents.failWith = QStringLiteral("The printer is out of paper.");
    settingsClick(f.find<QPushButton>(&view, QStringLiteral("testPrintButton")));
    EXPECT_TRUE(printResult->text().contains(QStringLiteral("The printer is out of paper."))) << printResult->text().toStdString();
    // The failed attempt adds no job, so the count stays at one.
    EXPECT_EQ(documents.jobs.size(), 1u);

    auto* drawerResult = f.find<QLabel>(&view, QStringLiteral("drawerMessage"));
    settingsChoose(f.find<QComboBox>(&view, QStringLiteral("drawerConnectionPicker")), QStringLiteral("Through the receipt printer"));
    settingsChoose(f.find<QComboBox>(&view, QStringLiteral("drawerPinPicker")), QStringLiteral("Pin 5"));
    settingsClick(f.find<QPushButton>(&view, QStringLiteral("testDrawerButton")));
    ASSERT_EQ(raw.jobs.size(), 1u);
    EXPECT_EQ(raw.jobs[0].queue, QStringLiteral("Thermal"));
    // The kick for the chosen pin goes to the receipt printer's queue as raw bytes.
    EXPECT_EQ(raw.jobs[0].bytes, CashDrawerSettings::kickCommand(DrawerPin::pin5));
    EXPECT_EQ(drawerResult->text(), QStringLiteral("Open command sent. The drawer should have popped open."));

    // Without a chosen printer the drawer says where to choose one; nothing is sent.
    settingsChoose(f.find<QComboBox>(&view, QStringLiteral("receiptPrinterPicker")), QStringLiteral("Ask each time (print dialog)"));
    settingsClick(f.find<QPushButton>(&view, QStringLiteral("testDrawerButton")));
    EXPECT_EQ(drawerResult->text(),
              QStringLiteral("Choose your receipt printer in Settings > Receipt first — the cash drawer opens through it."));
    // The raw job count stays at one.
    EXPECT_EQ(raw.jobs.size(), 1u);
}

TEST(SettingsView, TheListTestPrintAndTestDrawerWaitForThePrinterWithoutHoldingTheScreen)
{
    SettingsPrintingFixture f;
    // A printer that does not answer: the runner holds its jobs until the test lets them end.
    HeldTaskRunner runner;
    f.env.setTaskRunner(&runner);
    FakeDocumentPrinter& documents = f.documents;
    FakeRawPrintTransport& raw = f.raw;
    // The queue is stored before the screen opens, so the picker can show it while the list is
    // pending.
    f.settings->setReceiptPrinterQueue(QStringLiteral("Thermal"));
    SettingsView view(f.env, f.session, &f.bus);
    settingsShow(view);

    // The printer list comes when the printing system answers; meanwhile the screen says so and
    // keeps the chosen printer.
    auto* picker = f.find<QComboBox>(&view, QStringLiteral("receiptPrinterPicker"));
    auto* listStatus = f.find<QLabel>(&view, QStringLiteral("printerListStatus"));
    auto* refresh = f.find<QToolButton>(&view, QStringLiteral("refreshPrintersButton"));
    // The printer list request is the one held job, and the printer directory has not been asked
    // yet.
    EXPECT_EQ(runner.heldCount(), 1);
    EXPECT_EQ(f.printers.calls, 0);
    EXPECT_TRUE(listStatus->isVisible());
    EXPECT_EQ(listStatus->text(), QStringLiteral("Looking for printers…"));
    // Until the list arrives, the picker shows the stored queue name; after it arrives, the shown
    // name.
    EXPECT_EQ(picker->currentText(), QStringLiteral("Thermal"));
    EXPECT_FALSE(refresh->isEnabled());
    EXPECT_FALSE(f.find<QWidget>(&view, QStringLiteral("printerNotConnectedWarning"))->isVisible());
    // Releasing the held work delivers the printer list.
    runner.finish();
    EXPECT_FALSE(listStatus->isVisible());
    EXPECT_EQ(picker->currentText(), QStringLiteral("Epson TM-T20"));
    EXPECT_TRUE(refresh->isEnabled());

    auto* printResult = f.find<QLabel>(&view, QStringLiteral("printerMessage"));
    settingsClick(f.find<QPushButton>(&view, QStringLiteral("testPrintButton")));
    EXPECT_EQ(printResult->text(), QStringLiteral("Printing…"));
    // The test print waits on the runner, so nothing has reached the document printer yet.
    EXPECT_TRUE(documents.jobs.empty());

    auto* drawerResult = f.find<QLabel>(&view, QStringLiteral("drawerMessage"));
    settingsChoose(f.find<QComboBox>(&view, QStringLiteral("drawerConnectionPicker")), QStringLiteral("Through the receipt printer"));
    settingsClick(f.find<QPushButton>(&view, QStringLiteral("testDrawerButton")));
    EXPECT_EQ(drawerResult->text(), QStringLiteral("Sending the open command…"));
    EXPECT_TRUE(raw.jobs.empty());
    // Two pieces of work are held now: one for the test print and one for the kick.
    EXPECT_EQ(runner.heldCount(), 2);

    // The test print's printer is found; its job waits its turn behind the kick.
    runner.finish();
    EXPECT_EQ(printResult->text(), QStringLiteral("Printing…"));
    // The raw failure is set before the kick's work ends, so the kick reports it.
    raw.failWith = QStringLiteral("lp: The printer is not responding.");
    runner.finish();
    EXPECT_EQ(drawerResult->text(), QStringLiteral("The printer didn't accept the command: lp: The printer is not responding."));
    // The last release lets the test receipt print.
    runner.finish();
    ASSERT_EQ(documents.jobs.size(), 1u);
    EXPECT_EQ(printResult->text(), QStringLiteral("Test receipt sent to Epson TM-T20."));
}

// Test Print and Test Drawer asked for, then the settings left before the printer answered: what
// went wrong is told in the workspace's notice, not lost.
TEST(SettingsView, TestPrintAndTestDrawerLeftBeforeThePrinterAnsweredAreToldInTheNotice)
{
    SettingsPrintingFixture f;
    HeldTaskRunner runner;
    f.env.setTaskRunner(&runner);
    f.settings->setReceiptPrinterQueue(QStringLiteral("Thermal"));
    // Held in a unique_ptr so the view can be destroyed while its printer work is still held.
    auto view = std::make_unique<SettingsView>(f.env, f.session, &f.bus);
    settingsShow(*view);
    runner.finish();  // the printer list
    settingsClick(f.find<QPushButton>(view.get(), QStringLiteral("testPrintButton")));
    settingsChoose(f.find<QComboBox>(view.get(), QStringLiteral("drawerConnectionPicker")), QStringLiteral("Through the receipt printer"));
    settingsClick(f.find<QPushButton>(view.get(), QStringLiteral("testDrawerButton")));
    // The failures are set after both requests but before their work runs.
    f.documents.failWith = QStringLiteral("lp: The printer is not responding.");
    f.raw.failWith = QStringLiteral("lp: The printer is not responding.");
    // The view is gone before either answer comes back.
    view.reset();
    // At most ten releases, so a runner that keeps holding work cannot stall the test.
    for (int turns = 0; runner.holdsWork() && turns < 10; ++turns)
        runner.finish();
    // Each failure is kept as a device notice prefixed with its job's name, drawer first here.
    EXPECT_EQ(shownNotices(f.env.deviceNotices()), (QStringList{QStringLiteral("Test Drawer — The cash drawer didn't open: The printer didn't accept the command: lp: The "
                                                 "printer is not responding."),
                                  QStringLiteral("TEST PRINT — The receipt didn't print: lp: The printer is not responding.")}));
}

TEST(SettingsView, TheReceiptPrinterPickerListsTheSystemsQueues)
{
    SettingsScreenFixture f;
    // The plain fixture lists no printers, so one is listed here.
    f.printers.printers = {{QStringLiteral("Thermal"), QStringLiteral("Epson TM-T20")}};
    SettingsView view(f.env, f.session, &f.bus);
    settingsShow(view);
    auto* picker = f.find<QComboBox>(&view, QStringLiteral("receiptPrinterPicker"));
    // "Ask each time" comes first, followed by each printer's shown name.
    EXPECT_EQ(settingsComboTexts(picker), QStringList({"Ask each time (print dialog)", "Epson TM-T20"}));
    // Printing automatically needs a chosen printer, so it is off while the print dialog is
    // chosen.
    EXPECT_FALSE(f.find<QCheckBox>(&view, QStringLiteral("printAutomaticallyToggle"))->isEnabled());
    settingsChoose(picker, QStringLiteral("Epson TM-T20"));
    // The stored value is the queue name, not the shown name.
    EXPECT_EQ(f.settings->receiptPrinterQueue(), QStringLiteral("Thermal"));
    EXPECT_TRUE(f.find<QCheckBox>(&view, QStringLiteral("printAutomaticallyToggle"))->isEnabled());

    // A printer unplugged shows after Refresh as not connected, with the warning.
    f.printers.printers.clear();
    settingsClick(f.find<QToolButton>(&view, QStringLiteral("refreshPrintersButton")));
    // The stored queue that is no longer listed is kept as an entry marked not connected, and
    // stays selected.
    EXPECT_EQ(settingsComboTexts(picker), QStringList({"Ask each time (print dialog)", "Thermal — not connected"}));
    EXPECT_EQ(picker->currentText(), QStringLiteral("Thermal — not connected"));
    EXPECT_TRUE(f.find<QWidget>(&view, QStringLiteral("printerNotConnectedWarning"))->isVisible());

    // A printing system that cannot be asked: said under the picker, the choice kept, no warning.
    f.printers.failWith = QStringLiteral("lpstat: Scheduler is not running.");
    settingsClick(f.find<QToolButton>(&view, QStringLiteral("refreshPrintersButton")));
    auto* listStatus = f.find<QLabel>(&view, QStringLiteral("printerListStatus"));
    EXPECT_TRUE(listStatus->isVisible());
    EXPECT_EQ(listStatus->text(), QStringLiteral("The printer list couldn't be read: lpstat: Scheduler is not running."));
    // When the list cannot be read, the stored queue name is shown as is, and the warning stays
    // hidden.
    EXPECT_EQ(picker->currentText(), QStringLiteral("Thermal"));
    EXPECT_FALSE(f.find<QWidget>(&view, QStringLiteral("printerNotConnectedWarning"))->isVisible());
    EXPECT_EQ(f.settings->receiptPrinterQueue(), QStringLiteral("Thermal"));
}

TEST(SettingsView, UserAccounts)
{
    SettingsScreenFixture f;
    SettingsView view(f.env, f.session, &f.bus);
    settingsShow(view);
    QList<QWidget*> rows = settingsRowsNamed(&view, QStringLiteral("userRow"));
    // A new store has one account, the signed-in user.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_NE(rows[0]->findChild<QLabel*>(QStringLiteral("youLabel")), nullptr);
    // The signed-in user's own row cannot be switched off.
    EXPECT_FALSE(rows[0]->findChild<QCheckBox*>(QStringLiteral("userActiveSwitch"))->isEnabled());
    EXPECT_EQ(rows[0]->findChild<QLabel*>(QStringLiteral("userPinStateLabel"))->text(), QStringLiteral("No PIN"));
    // Nobody can approve yet.
    EXPECT_TRUE(f.find<QWidget>(&view, QStringLiteral("noApproverWarning"))->isVisible());

    // Focuses the field and appends the text to whatever it already holds.
    auto type = [&](const char* field, const QString& text) {
        auto* edit = f.find<QLineEdit>(&view, QString::fromLatin1(field));
        edit->setFocus();
        QTest::keyClicks(edit, text);
    };
    type("newUserNameField", QStringLiteral("Kojo Asante"));
    type("newUsernameField", QStringLiteral("Kojo"));
    // Five characters, one short of the six required, so creating is refused.
    type("newPasswordField", QStringLiteral("12345"));
    settingsClick(f.find<QPushButton>(&view, QStringLiteral("createUserButton")));
    auto* message = f.find<MessageLabel>(&view, QStringLiteral("usersMessage"));
    EXPECT_EQ(message->message(), QStringLiteral("Name, username, and a password of at least 6 characters are required."));
    // Appended to "12345", giving six characters; typing also clears the refusal.
    type("newPasswordField", QStringLiteral("6"));
    EXPECT_FALSE(message->hasMessage());
    settingsClick(f.find<QPushButton>(&view, QStringLiteral("createUserButton")));
    QCoreApplication::processEvents();
    rows = settingsRowsNamed(&view, QStringLiteral("userRow"));
    ASSERT_EQ(rows.size(), 2);
    // The new row comes second, with the username lowercased from "Kojo" and the Cashier role.
    EXPECT_EQ(rows[1]->findChild<QLabel*>(QStringLiteral("userDetailLabel"))->text(), QStringLiteral("kojo · Cashier"));
    // The form is emptied after a user is created.
    EXPECT_TRUE(f.find<QLineEdit>(&view, QStringLiteral("newUserNameField"))->text().isEmpty());

    // Set PIN…: a refused PIN keeps the sheet open with its message.
    settingsClick(rows[1]->findChild<QPushButton*>(QStringLiteral("setPinButton")));
    QDialog* sheet = view.usersSection()->pinSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("sheetTitle"))->text(), QStringLiteral("PIN for Kojo Asante"));
    auto* pin = sheet->findChild<QLineEdit*>(QStringLiteral("pinSheetField"));
    // Two digits is too short a PIN, so saving is refused.
    QTest::keyClicks(pin, QStringLiteral("12"));
    settingsClick(sheet->findChild<QPushButton*>(QStringLiteral("sheetSaveButton")));
    EXPECT_EQ(sheet->findChild<MessageLabel*>(QStringLiteral("sheetMessage"))->message(), QStringLiteral("A PIN is 4 to 6 digits."));
    // Appended, giving "1234", which is accepted, and the sheet closes.
    QTest::keyClicks(pin, QStringLiteral("34"));
    settingsClick(sheet->findChild<QPushButton*>(QStringLiteral("sheetSaveButton")));
    QCoreApplication::processEvents();
    EXPECT_EQ(view.usersSection()->pinSheet(), nullptr);
    rows = settingsRowsNamed(&view, QStringLiteral("userRow"));
    EXPECT_EQ(rows[1]->findChild<QLabel*>(QStringLiteral("userPinStateLabel"))->text(), QStringLiteral("PIN set"));

    // The new cashier can be switched off.
    settingsClick(rows[1]->findChild<QCheckBox*>(QStringLiteral("userActiveSwitch")));
    QCoreApplication::processEvents();
    // Starts true, so a user not found also fails the check.
    bool kojoActive = true;
    for (User* u : f.ctx.fetch<User>())
        if (u->username() == QStringLiteral("kojo"))
            kojoActive = u->isActive();
    EXPECT_FALSE(kojoActive);
}

TEST(SettingsView, ApprovalsAndServicesOpenOtherScreensAndSwitchTheAppointmentBook)
{
    SettingsScreenFixture f;
    SettingsView view(f.env, f.session, &f.bus);
    settingsShow(view);
    settingsClick(f.find<QPushButton>(&view, QStringLiteral("openStaffButton")));
    // The button asks the action bus for another screen rather than opening it here.
    EXPECT_EQ(f.bus.requestedSection(), AppSection::staff);
    settingsClick(f.find<QPushButton>(&view, QStringLiteral("openAuditLogButton")));
    EXPECT_EQ(f.bus.requestedSection(), AppSection::auditLog);

    // True while the session's available sections include the appointment book.
    auto offered = [&] {
        const auto sections = AppSections::availableSections(f.session);
        return std::find(sections.begin(), sections.end(), AppSection::appointments) != sections.end();
    };
    EXPECT_TRUE(offered());
    // Unticking the toggle takes the appointment book out of the available sections.
    settingsClick(f.find<QCheckBox>(&view, QStringLiteral("appointmentsToggle")));
    EXPECT_FALSE(offered());

    // Turning the discount rule off disables its limit but keeps it.
    settingsClick(f.find<QCheckBox>(&view, QStringLiteral("approveDiscountsToggle")));
    EXPECT_FALSE(f.find<QLineEdit>(&view, QStringLiteral("discountLimitField"))->isEnabled());
    // The stored limit keeps its value of 10.
    EXPECT_EQ(f.settings->discountLimit(), 10);
}
