/*
 * Checks that values typed into a screen's detail reach the store when the person leaves the
 * record, and that a failed or refused save keeps the person where they are. A table of three
 * list-detail screens (customers, suppliers, staff) drives the shared tests through the same
 * lambdas. Products, purchase orders, settings screens, store switching and Back Up Now get their
 * own cases. Each test builds a fresh test store, edits through the view models, and checks the
 * file through a separate StoreReadBack opened on the store's path, so a value only typed in
 * memory is told apart from one saved. EditsInPlace itself is tested directly for the order in
 * which held screens are asked and for the log line of a refused value.
 */
#include "Services/CheckoutTestStore.h"

#include "Services/BackupActionsHarness.h"
#include "ViewModels/PurchaseOrderDetailViewModel.h"
#include "ViewModels/PurchaseOrdersViewModel.h"
#include "ViewModels/PurchasingScreenStore.h"
#include "ViewModels/StoresSettingsModel.h"

#include "Models/Category.h"
#include "Models/Staff.h"
#include "Models/Supplier.h"
#include "Services/BackupProgress.h"
#include "Services/EditsInPlace.h"
#include "Services/PurchaseOrderService.h"
#include "Services/StoreBackupService.h"
#include "Utilities/ZipArchive.h"
#include "ViewModels/CustomersViewModel.h"
#include "ViewModels/MainNavigationModel.h"
#include "ViewModels/ProductEditorViewModel.h"
#include "ViewModels/ProductsScreenModel.h"
#include "ViewModels/ApprovalsSettingsModel.h"
#include "ViewModels/LoyaltySettingsModel.h"
#include "ViewModels/SettingsScreenModel.h"
#include "ViewModels/StaffViewModel.h"
#include "ViewModels/SuppliersViewModel.h"
#include "support/HeldTaskRunner.h"
#include "support/StoreReadBack.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One of the screens that edit records in place, as the tests drive it.
struct InPlaceScreen {
    // Shown in SCOPED_TRACE, and compared by storedPhoneIn to choose which record type to read
    // back.
    const char* title;
    // The name New gives a fresh record on this screen; the blank-record tests look for it among
    // the stored names.
    const char* newName;
    // Builds the screen's view model over the test store; the returned unique_ptr owns it.
    std::function<std::unique_ptr<ListDetailViewModel>(CheckoutTestStore&)> open;
    // A saved record with the name.
    std::function<QUuid(CheckoutTestStore&, const QString&)> add;
    // setName and setPhone cast the ListDetailViewModel to the concrete type with static_cast,
    // which does no check, so each entry must pair them with the view model its open makes.
    std::function<void(ListDetailViewModel&, const QString&)> setName;
    // The phone waits for a save on every one of these screens.
    std::function<void(ListDetailViewModel&, const QString&)> setPhone;
    // Reads the phone off the in-memory record the view model has selected, which shows typed
    // values before they reach the file.
    std::function<QString(const Record&)> phone;
    // Every stored record of this type by name, read from the file rather than from the screen.
    std::function<QStringList(StoreReadBack&)> storedNames;
};

template <class T> QStringList storedNamesOf(StoreReadBack& back)
{
    QStringList names;
    for (const T* record : back.context().fetch<T>())
        names << record->name();
    // Sorting lets tests compare against a literal list such as {"Ama", "New Customer"} whatever
    // order fetch returns the records in.
    names.sort();
    return names;
}

// Like the setters below, these static_casts assume the record or view model is of the named type;
// inPlaceScreens pairs each with the matching screen.
template <class T> QString phoneOf(const Record& record) { return static_cast<const T&>(record).phone(); }
template <class VM> void setNameIn(ListDetailViewModel& vm, const QString& text) { static_cast<VM&>(vm).setName(text); }
template <class VM> void setPhoneIn(ListDetailViewModel& vm, const QString& text) { static_cast<VM&>(vm).setPhone(text); }

// Returns "(none)" when the id is not in the file, so a missing record is told apart from one
// stored with an empty phone.
template <class T> QString storedPhone(StoreReadBack& back, const QUuid& id)
{
    const T* record = back.find<T>(id);
    return record ? record->phone() : QStringLiteral("(none)");
}

// Three entries. Customers come from the test store's own customer helper, while suppliers and
// staff are created and saved in the context directly, so each is in the file before its screen
// opens.
std::vector<InPlaceScreen> inPlaceScreens()
{
    return {
        {"customers", "New Customer",
         [](CheckoutTestStore& s) -> std::unique_ptr<ListDetailViewModel> { return std::make_unique<CustomersViewModel>(&s.env, &s.session); },
         [](CheckoutTestStore& s, const QString& name) { return s.customer(name)->id(); },
         &setNameIn<CustomersViewModel>, &setPhoneIn<CustomersViewModel>, &phoneOf<Customer>, &storedNamesOf<Customer>},
        {"suppliers", "New Supplier",
         [](CheckoutTestStore& s) -> std::unique_ptr<ListDetailViewModel> { return std::make_unique<SuppliersViewModel>(&s.env); },
         [](CheckoutTestStore& s, const QString& name) {
             auto* supplier = s.ctx.create<Supplier>(name, QString(), QString(), QString(), QString(), true);
             s.ctx.save();
             return supplier->id();
         },
         &setNameIn<SuppliersViewModel>, &setPhoneIn<SuppliersViewModel>, &phoneOf<Supplier>, &storedNamesOf<Supplier>},
        {"staff", "New Staff Member",
         [](CheckoutTestStore& s) -> std::unique_ptr<ListDetailViewModel> { return std::make_unique<StaffViewModel>(&s.env); },
         [](CheckoutTestStore& s, const QString& name) {
             auto* member = s.ctx.create<StaffMember>(name, QString(), 0.1, true);
             s.ctx.save();
             return member->id();
         },
         &setNameIn<StaffViewModel>, &setPhoneIn<StaffViewModel>, &phoneOf<StaffMember>, &storedNamesOf<StaffMember>},
    };
}

// Opens a new read-back on each call, so it sees the file as last saved; any title other than
// customers or suppliers is read as a staff member.
QString storedPhoneIn(const InPlaceScreen& screen, const QString& path, const QUuid& id)
{
    StoreReadBack back(path);
    if (QLatin1String(screen.title) == QLatin1String("customers"))
        return storedPhone<Customer>(back, id);
    if (QLatin1String(screen.title) == QLatin1String("suppliers"))
        return storedPhone<Supplier>(back, id);
    return storedPhone<StaffMember>(back, id);
}

// Like storedPhoneIn, reads the file fresh on each call; the names come back sorted.
QStringList storedNamesIn(const InPlaceScreen& screen, const QString& path)
{
    StoreReadBack back(path);
    return screen.storedNames(back);
}

} // namespace

TEST(EditsInPlace, WhatIsTypedIsSavedWhenTheRecordIsLeft)
{
    enum class Way { anotherRecord, newRecord, anotherSection, signingOut };
    const std::pair<Way, const char*> ways[] = {{Way::anotherRecord, "choosing another record"},
                                                {Way::newRecord, "New"},
                                                {Way::anotherSection, "showing another section"},
                                                {Way::signingOut, "signing out"}};
    // Three screens times four ways out gives twelve runs of the same steps.
    for (const InPlaceScreen& screen : inPlaceScreens()) {
        for (const auto& [way, wayName] : ways) {
            // Names the screen and the way, so a failing expectation tells which run it came from.
            SCOPED_TRACE(std::string(screen.title) + ", " + wayName);
            // A fresh store for each run, so no pending edit, armed failure or sign out carries
            // over into the next.
            CheckoutTestStore s;
            const QString path = s.dir.path();
            // Two saved records: Ama is edited, Kofi is somewhere else to go.
            const QUuid ama = screen.add(s, QStringLiteral("Ama"));
            const QUuid kofi = screen.add(s, QStringLiteral("Kofi"));
            auto vm = screen.open(s);
            vm->select(ama);
            screen.setName(*vm, QStringLiteral("Ama Owusu"));
            screen.setPhone(*vm, QStringLiteral("0244 111 222"));
            // Typed: the record and its row show it, the file does not hold it yet.
            EXPECT_EQ(screen.phone(*vm->selectedRecord()), QStringLiteral("0244 111 222"));
            // An empty string, not "(none)": Ama is in the file with an empty phone, and the typed
            // phone is not stored yet.
            EXPECT_EQ(storedPhoneIn(screen, path, ama), QString());

            // Built after the edit, over nothing but the store's env and session; the expectations
            // below show that leaving through it still saves what the screen holds.
            MainNavigationModel navigation(s.env, s.session);
            switch (way) {
            case Way::anotherRecord:
                vm->select(kofi);
                EXPECT_EQ(vm->selectedID(), kofi);
                break;
            case Way::newRecord:
                vm->addNew();
                // New may pick any fresh id; the test only needs the selection to have moved off
                // Ama.
                EXPECT_NE(vm->selectedID(), ama);
                break;
            case Way::anotherSection: EXPECT_TRUE(navigation.leaveSection()); break;
            case Way::signingOut:
                EXPECT_TRUE(navigation.signOut(s.session));
                EXPECT_EQ(s.session.currentUser(), nullptr);
                break;
            }
            // Leaving has to succeed with no message on the screen before the file is checked.
            EXPECT_TRUE(vm->errorMessage().isEmpty());
            // Both the phone and the name reach the file, whichever way out was taken.
            EXPECT_EQ(storedPhoneIn(screen, path, ama), QStringLiteral("0244 111 222"));
            EXPECT_TRUE(storedNamesIn(screen, path).contains(QStringLiteral("Ama Owusu")));
            // Nothing waits for an unrelated save.
            EXPECT_FALSE(s.ctx.hasChanges());
        }
    }
}

TEST(EditsInPlace, ANewRecordLeftBlankIsRemovedAndOneWithAnythingInItIsKept)
{
    for (const InPlaceScreen& screen : inPlaceScreens()) {
        SCOPED_TRACE(screen.title);
        CheckoutTestStore s;
        const QString path = s.dir.path();
        // newName is a C string; made is the exact name New gives, which sorts after "Ama" in the
        // lists below.
        const QString made = QString::fromLatin1(screen.newName);
        const QUuid ama = screen.add(s, QStringLiteral("Ama"));
        auto vm = screen.open(s);

        // New saves the record at once; left as New made it, it goes.
        vm->addNew();
        // Sorted, "Ama" comes before New's name, so the list is {Ama, made} even though New's
        // record was created last.
        EXPECT_EQ(storedNamesIn(screen, path), (QStringList{QStringLiteral("Ama"), made}));
        vm->select(ama);
        EXPECT_EQ(vm->selectedID(), ama);
        // Choosing Ama left the untouched new record, and it is gone from the file.
        EXPECT_EQ(storedNamesIn(screen, path), QStringList{QStringLiteral("Ama")});

        // New again while the new one is blank: only the second stays.
        vm->addNew();
        // value_or turns an empty selection into a null QUuid so it can be held as a plain id.
        const QUuid first = vm->selectedID().value_or(QUuid());
        vm->addNew();
        EXPECT_NE(vm->selectedID(), first);
        // Two New presses leave one new record in the file: the first was blank when the second
        // New left it.
        EXPECT_EQ(storedNamesIn(screen, path), (QStringList{QStringLiteral("Ama"), made}));

        // With its name cleared away it is blank too, here left by showing another section.
        screen.setName(*vm, QString());
        MainNavigationModel navigation(s.env, s.session);
        EXPECT_TRUE(navigation.leaveSection());
        EXPECT_EQ(storedNamesIn(screen, path), QStringList{QStringLiteral("Ama")});
        // Once the blank record is removed, leaving the section also leaves nothing selected.
        EXPECT_FALSE(vm->selectedID().has_value());

        // Anything typed keeps it.
        vm->addNew();
        const QUuid kept = vm->selectedID().value_or(QUuid());
        // A phone alone keeps the record, even though its name is still the one New gave.
        screen.setPhone(*vm, QStringLiteral("0244"));
        vm->select(ama);
        EXPECT_EQ(storedNamesIn(screen, path), (QStringList{QStringLiteral("Ama"), made}));
        // The kept record is looked up by id, because its name is the same as any other record New
        // makes.
        EXPECT_EQ(storedPhoneIn(screen, path, kept), QStringLiteral("0244"));

        // Save keeps a new record as it stands, blank or not.
        vm->addNew();
        // saveAndClose keeps this new record even though nothing was typed, so the file ends with
        // two records under New's name.
        vm->saveAndClose();
        EXPECT_EQ(storedNamesIn(screen, path), (QStringList{QStringLiteral("Ama"), made, made}));
        EXPECT_FALSE(s.ctx.hasChanges());
        EXPECT_TRUE(vm->errorMessage().isEmpty());
    }
}

TEST(EditsInPlace, ASaveThatFailsOnLeavingIsShownAndKeepsTheRecordChosen)
{
    for (const InPlaceScreen& screen : inPlaceScreens()) {
        SCOPED_TRACE(screen.title);
        CheckoutTestStore s;
        const QString path = s.dir.path();
        const QUuid ama = screen.add(s, QStringLiteral("Ama"));
        const QUuid kofi = screen.add(s, QStringLiteral("Kofi"));
        auto vm = screen.open(s);
        MainNavigationModel navigation(s.env, s.session);
        vm->select(ama);

        screen.setPhone(*vm, QStringLiteral("0244"));
        // Arms the next save to fail, so the save that leaving Ama starts is the one that fails.
        s.ctx.failNextSaveAtStatement(1);
        vm->select(kofi);
        EXPECT_FALSE(vm->errorMessage().isEmpty());
        // The selection stays on Ama instead of moving to Kofi.
        EXPECT_EQ(vm->selectedID(), ama);
        // The detail shows what the store holds.
        EXPECT_EQ(screen.phone(*vm->selectedRecord()), QString());
        // The file still holds the empty phone Ama was saved with.
        EXPECT_EQ(storedPhoneIn(screen, path, ama), QString());

        // Another section and signing out wait the same way.
        screen.setPhone(*vm, QStringLiteral("0555"));
        s.ctx.failNextSaveAtStatement(1);
        // leaveSection reports false when the save fails, so the caller stays in the section.
        EXPECT_FALSE(navigation.leaveSection());
        EXPECT_EQ(vm->selectedID(), ama);
        // Typed again, because the failed save put the detail back to the stored phone; signing
        // out then has a typed value whose save the armed failure hits.
        screen.setPhone(*vm, QStringLiteral("0555"));
        s.ctx.failNextSaveAtStatement(1);
        EXPECT_FALSE(navigation.signOut(s.session));
        // The refused sign out leaves the cashier signed in.
        EXPECT_EQ(s.session.currentUser(), s.cashier);
        EXPECT_EQ(vm->selectedID(), ama);
        EXPECT_EQ(storedPhoneIn(screen, path, ama), QString());

        // Nothing of it waits, so leaving again goes.
        vm->select(kofi);
        EXPECT_EQ(vm->selectedID(), kofi);

        // A blank new record that cannot be removed stays chosen as well; left again, it stays.
        vm->addNew();
        const QUuid made = vm->selectedID().value_or(QUuid());
        // Here the failing save is the one that would remove the blank new record.
        s.ctx.failNextSaveAtStatement(1);
        vm->select(ama);
        EXPECT_FALSE(vm->errorMessage().isEmpty());
        // Still on the new record, as with a failed edit, and the message is shown.
        EXPECT_EQ(vm->selectedID(), made);
        // Left a second time with no failure armed, the screen moves to Ama; the new record is
        // still in the file, counted once under New's name.
        vm->select(ama);
        EXPECT_EQ(vm->selectedID(), ama);
        EXPECT_EQ(storedNamesIn(screen, path).count(QString::fromLatin1(screen.newName)), 1);
    }
}

TEST(EditsInPlace, SwitchingStoreSavesWhatWasTypedFirstAndStaysWhenItCannot)
{
    BackupActionsHarness h;
    ModelContext& ctx = h.store.context();
    // Kofi is saved with an empty phone, which phoneInFile reports until a switch succeeds.
    Customer* kofi = ctx.create<Customer>(QStringLiteral("Kofi"), QString(), QString(), QString(), qint64(0));
    ctx.save();
    const MarketInfo osu = h.store.registry->createMarket(QStringLiteral("Osu Branch"));
    // Captures the id by value and opens the store file fresh on each call.
    const auto phoneInFile = [&h, id = kofi->id()] {
        StoreReadBack back(h.store.storeFile);
        return back.find<Customer>(id)->phone();
    };
    CustomersViewModel vm(h.environment.get(), &h.session);
    vm.select(kofi->id());

    vm.setPhone(QStringLiteral("0244"));
    // The failing save is the one switchStore makes for the typed phone before it switches.
    ctx.failNextSaveAtStatement(1);
    StoresSettingsModel::switchStore(*h.environment, osu);
    // No relaunch and the same active market show the switch did not go ahead; the message lands
    // on the customers screen.
    EXPECT_EQ(h.platform.relaunches, 0);
    EXPECT_EQ(h.store.registry->activeMarketID(), h.store.market.id);
    EXPECT_FALSE(vm.errorMessage().isEmpty());
    EXPECT_EQ(phoneInFile(), QString());

    // Typed again, since the failed save put the phone back.
    vm.setPhone(QStringLiteral("0244"));
    StoresSettingsModel::switchStore(*h.environment, osu);
    // This time the phone is saved, then the store switches: one relaunch and the Osu Branch
    // market active.
    EXPECT_EQ(h.platform.relaunches, 1);
    EXPECT_EQ(h.store.registry->activeMarketID(), osu.id);
    EXPECT_EQ(phoneInFile(), QStringLiteral("0244"));
}

TEST(EditsInPlace, NotesTypedIntoAnOrderAreSavedWhenItIsLeft)
{
    PurchasingScreenStore store;
    PurchaseOrder* first = store.order("PO-0001");
    PurchaseOrder* second = store.order("PO-0002");
    // Reads the order's notes from the file by id, fresh on each call.
    const auto notesInFile = [&store](const PurchaseOrder* order) {
        StoreReadBack back(store.dir.path());
        return back.find<PurchaseOrder>(order->id())->notes();
    };
    // The screen shows the detail of the order chosen.
    const auto detailOf = [&store](PurchaseOrder* order) {
        // Only the notes are used here, so the other inputs the detail takes are left empty.
        return std::make_unique<PurchaseOrderDetailViewModel>(*order, nullptr, std::vector<Supplier*>{}, &store.env,
                                                              &store.session);
    };
    PurchaseOrdersViewModel orders(&store.env, &store.session);
    orders.select(first->id());
    auto detail = detailOf(first);
    detail->setNotes(QStringLiteral("Deliver before noon"));
    // Typed into the detail but not yet in the file.
    EXPECT_EQ(notesInFile(first), QString());

    // A failed save keeps the order chosen, with the message and the notes as stored.
    store.ctx.failNextSaveAtStatement(1);
    orders.select(second->id());
    // The selection stays on the first order after the failed save.
    EXPECT_EQ(orders.selectedOrderID(), first->id());
    EXPECT_FALSE(detail->errorMessage().isEmpty());
    // The order object itself has its notes back to the stored empty value, not only the detail's
    // text.
    EXPECT_EQ(first->notes(), QString());

    // Typed again, because the failure put the notes back.
    detail->setNotes(QStringLiteral("Deliver before noon"));
    orders.select(second->id());
    EXPECT_EQ(orders.selectedOrderID(), second->id());
    EXPECT_EQ(notesInFile(first), QStringLiteral("Deliver before noon"));

    // New Purchase Order leaves the order shown first as well.
    detail = detailOf(second);
    detail->setNotes(QStringLiteral("Call first"));
    // newOrder leaves the second order, which saves its notes before the new order is chosen.
    orders.newOrder();
    EXPECT_NE(orders.selectedOrderID(), second->id());
    EXPECT_EQ(notesInFile(second), QStringLiteral("Call first"));
    // Nothing is left waiting for a later save.
    EXPECT_FALSE(store.ctx.hasChanges());
}

TEST(EditsInPlace, TheShownScreensAreAskedInTurnUntilOneRefuses)
{
    // A standalone EditsInPlace, not one from an environment, so only the holders below are in it.
    EditsInPlace edits;
    QStringList asked;
    // a and b serve only as owner addresses passed to hold and release; their values are never
    // read.
    int a = 0;
    int b = 0;
    // a's callback refuses and b's agrees; the expectations below show holders asked in the order
    // they were held.
    edits.hold(&a, [&] {
        asked << QStringLiteral("a");
        return false;
    });
    edits.hold(&b, [&] {
        asked << QStringLiteral("b");
        return true;
    });
    // leave stops at the first refusal, so b is not asked.
    EXPECT_FALSE(edits.leave());
    EXPECT_EQ(asked, QStringList{QStringLiteral("a")});
    // With a released, only b is left, and it agrees.
    edits.release(&a);
    EXPECT_TRUE(edits.leave());
    EXPECT_EQ(asked, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    edits.release(&b);
    // With no holders left, leave succeeds with nothing to ask.
    EXPECT_TRUE(edits.leave());
}

TEST(EditsInPlace, OnlyTheHoldersStillHeldWhenTheirTurnComesAreAsked)
{
    // An earlier holder's leave may end the owner of a later one (a screen closed by it), or show
    // a new screen that holds at once; the one ended is not called, the new one was never left.
    for (const bool leaving : {true, false}) {
        // Each pass of the loop is run once through leave and once through saveTyped.
        SCOPED_TRACE(leaving ? "leave" : "saveTyped");
        EditsInPlace edits;
        QStringList asked;
        int a = 0;
        int b = 0;
        int c = 0;
        // Holds one owner with the same callback for both leave and saveTyped; the callback
        // records its name, runs meanwhile if it is set, and agrees.
        const auto holdAsking = [&](const int* holder, const QString& name, const std::function<void()>& meanwhile) {
            // name and meanwhile are copied into ask, so the callback stays valid after holdAsking
            // returns.
            const auto ask = [&asked, name, meanwhile] {
                asked << name;
                if (meanwhile)
                    meanwhile();
                return true;
            };
            edits.hold(holder, ask, ask);
        };
        // a's turn ends b and holds a new b at the same address; c's turn releases c itself.
        holdAsking(&a, QStringLiteral("a"), [&] {
            edits.release(&b);
            // Another owner at the address the ended one had.
            holdAsking(&b, QStringLiteral("b again"), {});
        });
        holdAsking(&b, QStringLiteral("b"), {});
        holdAsking(&c, QStringLiteral("c"), [&] { edits.release(&c); });
        EXPECT_TRUE(leaving ? edits.leave() : edits.saveTyped());
        // b was released before its turn and the new b was held during the pass, so neither is
        // asked; c is asked and then releases itself.
        EXPECT_EQ(asked, (QStringList{QStringLiteral("a"), QStringLiteral("c")}));

        // Next time round the new holding is asked, and the one that released itself is gone.
        asked.clear();
        // With a released and c gone, only the new b is left to ask.
        edits.release(&a);
        EXPECT_TRUE(leaving ? edits.leave() : edits.saveTyped());
        EXPECT_EQ(asked, QStringList{QStringLiteral("b again")});
    }
}

namespace {

// The products screen over a store ready to sell, with Rice open and the editor the screen gives
// it: Rice's SKU is "SKU-Rice", its reorder level 5, and it has no category.
struct OpenProduct {
    // Declared first because rice and beans use it in their initialisers, and members are
    // initialised in declaration order.
    CheckoutTestStore s;
    Product* rice = s.product(QStringLiteral("Rice"), 10);
    Product* beans = s.product(QStringLiteral("Beans"), 4);
    // Set in the constructor, after the store exists.
    Category* grains = nullptr;
    std::unique_ptr<ProductsScreenModel> screen;
    std::unique_ptr<ProductEditorViewModel> editor;

    OpenProduct()
    {
        grains = s.ctx.create<Category>(QStringLiteral("Grains"), QStringLiteral("#000000"), qint64(0));
        s.ctx.save();
        // The lambda captures this and reads the current user each time it is called, so a sign
        // out in a test is seen by the screen.
        screen = std::make_unique<ProductsScreenModel>(s.env, [this] { return s.session.currentUser(); });
        screen->setSelectedProductID(rice->id());
        // The unique_ptr takes the editor makeEditor returns for the selected product, Rice.
        editor.reset(screen->makeEditor());
    }

    // What the editor writes as a person types a code, picks Grains and types a reorder level,
    // leaving each field.
    void type(const QString& sku)
    {
        editor->setSku(sku);
        editor->commitCodes();
        editor->chooseCategory(1);
        editor->commitReorderLevel(QStringLiteral("12"));
    }

    // Rice as the file holds it: SKU, category, reorder level.
    QString stored()
    {
        StoreReadBack back(s.dir.path());
        const Product* p = back.find<Product>(rice->id());
        // "(none)" if Rice is not in the file.
        if (!p)
            return QStringLiteral("(none)");
        // Rice as first made reads "SKU-Rice / - / 5", with "-" for no category.
        return p->sku() + QStringLiteral(" / ") + (p->category() ? p->category()->name() : QStringLiteral("-")) + QStringLiteral(" / ")
            + QString::number(p->reorderLevel());
    }
    QString shown() const
    {
        // The SKU and reorder level come from the editor's text, but the category from the
        // in-memory Rice, so this shows what the screen holds rather than the file.
        return editor->skuText() + QStringLiteral(" / ") + (rice->category() ? rice->category()->name() : QStringLiteral("-"))
            + QStringLiteral(" / ") + editor->reorderLevelText();
    }
};

} // namespace

TEST(EditsInPlace, WhatIsTypedIntoAProductIsSavedWhenItIsLeft)
{
    enum class Way { anotherProduct, newProduct, anotherSection, signingOut };
    const std::pair<Way, const char*> ways[] = {{Way::anotherProduct, "choosing another product"},
                                                {Way::newProduct, "New Product"},
                                                {Way::anotherSection, "showing another section"},
                                                {Way::signingOut, "signing out"}};
    for (const auto& [way, wayName] : ways) {
        SCOPED_TRACE(wayName);
        OpenProduct o;
        // Types RC-9, picks Grains and types 12; none of it is in the file yet, as the next line
        // checks.
        o.type(QStringLiteral("RC-9"));
        EXPECT_EQ(o.stored(), QStringLiteral("SKU-Rice / - / 5"));

        MainNavigationModel navigation(o.s.env, o.s.session);
        switch (way) {
        case Way::anotherProduct:
            o.screen->setSelectedProductID(o.beans->id());
            EXPECT_EQ(o.screen->selectedProductID(), o.beans->id());
            break;
        // newProduct returns the new product, or nullptr if none was made.
        case Way::newProduct: EXPECT_NE(o.screen->newProduct(std::nullopt), nullptr); break;
        case Way::anotherSection: EXPECT_TRUE(navigation.leaveSection()); break;
        case Way::signingOut:
            EXPECT_TRUE(navigation.signOut(o.s.session));
            EXPECT_EQ(o.s.session.currentUser(), nullptr);
            break;
        }
        EXPECT_TRUE(o.screen->errorMessage().isEmpty());
        // All three typed values reached the file, whichever way out was taken.
        EXPECT_EQ(o.stored(), QStringLiteral("RC-9 / Grains / 12"));
        // Nothing waits for an unrelated save (New's product waits, unsaved, until it is filled in).
        if (way != Way::newProduct) {
            EXPECT_FALSE(o.s.ctx.hasChanges());
        }
    }
}

TEST(EditsInPlace, AProductsSaveThatFailsOnLeavingIsShownKeepsItChosenAndPutsBackWhatWasTyped)
{
    OpenProduct o;
    MainNavigationModel navigation(o.s.env, o.s.session);
    // Runs one failed leave on the shared product and store; each call types the values again
    // because the previous failure put them back.
    const auto failToLeave = [&o, &navigation](const char* how) {
        SCOPED_TRACE(how);
        o.type(QStringLiteral("RC-9"));
        o.s.ctx.failNextSaveAtStatement(1);
        if (QLatin1String(how) == QLatin1String("another product"))
            o.screen->setSelectedProductID(o.beans->id());
        else if (QLatin1String(how) == QLatin1String("another section"))
            EXPECT_FALSE(navigation.leaveSection());
        else
            EXPECT_FALSE(navigation.signOut(o.s.session));
        EXPECT_FALSE(o.screen->errorMessage().isEmpty());
        // Rice stays chosen; the user check matters for the sign-out way and holds for the others
        // too.
        EXPECT_EQ(o.screen->selectedProductID(), o.rice->id());
        EXPECT_EQ(o.s.session.currentUser(), o.s.cashier);
        // The editor shows what the store holds.
        EXPECT_EQ(o.shown(), QStringLiteral("SKU-Rice / - / 5"));
        EXPECT_EQ(o.stored(), QStringLiteral("SKU-Rice / - / 5"));
    };
    // The three ways run in turn on one product and one store, so each starts from the state the
    // last failure left.
    failToLeave("another product");
    failToLeave("another section");
    failToLeave("signing out");

    // A code refused now goes back to the one the store holds, not to the one put back.
    o.editor->setSku(QStringLiteral("SKU-Beans"));
    // The refusal shows as the SKU field's own message, and Rice keeps its stored SKU.
    EXPECT_FALSE(o.editor->skuMessage().isEmpty());
    EXPECT_EQ(o.rice->sku(), QStringLiteral("SKU-Rice"));
    // Setting the stored code back ends the refusal before the rest of the test.
    o.editor->setSku(QStringLiteral("SKU-Rice"));

    // Nothing typed waits: an unrelated save writes none of it, and leaving again goes.
    o.s.ctx.save();
    // The unrelated save wrote none of the values the failures put back.
    EXPECT_EQ(o.stored(), QStringLiteral("SKU-Rice / - / 5"));
    o.screen->setSelectedProductID(o.beans->id());
    EXPECT_EQ(o.screen->selectedProductID(), o.beans->id());
    EXPECT_EQ(o.stored(), QStringLiteral("SKU-Rice / - / 5"));
}

TEST(EditsInPlace, AProductsSaveThatFailsPutsBackWhatWaitedForIt)
{
    // A name saves at once and writes what was typed with it: a failure puts both back.
    OpenProduct o;
    o.type(QStringLiteral("RC-9"));
    // The armed failure hits the save setName makes at once.
    o.s.ctx.failNextSaveAtStatement(1);
    o.editor->setName(QStringLiteral("Jasmine Rice"));
    EXPECT_FALSE(o.screen->errorMessage().isEmpty());
    // Both the name and the SKU, category and reorder level typed with it are back to the stored
    // values.
    EXPECT_EQ(o.rice->name(), QStringLiteral("Rice"));
    EXPECT_EQ(o.shown(), QStringLiteral("SKU-Rice / - / 5"));

    // Saved, what was typed is no longer put back by a later failure.
    o.type(QStringLiteral("RC-9"));
    o.editor->setName(QStringLiteral("Jasmine Rice"));
    // The successful rename also wrote RC-9, Grains and 12.
    EXPECT_EQ(o.stored(), QStringLiteral("RC-9 / Grains / 12"));
    o.s.ctx.failNextSaveAtStatement(1);
    o.editor->setName(QStringLiteral("Rice 5kg"));
    // The failed second rename undoes only the name; the values already stored stay shown.
    EXPECT_EQ(o.shown(), QStringLiteral("RC-9 / Grains / 12"));

    // A new product typed into and not saved goes back to New's; left again, it is removed.
    Product* made = o.screen->newProduct(std::nullopt);
    ASSERT_NE(made, nullptr);
    const QUuid madeID = made->id();
    // The old editor was for Rice; makeEditor now gives one for the new product, which is the one
    // selected.
    o.editor.reset(o.screen->makeEditor());
    o.editor->setSku(QStringLiteral("TEA-1"));
    // The armed failure hits the save made on leaving the new product.
    o.s.ctx.failNextSaveAtStatement(1);
    o.screen->setSelectedProductID(o.beans->id());
    // The screen stays on the new product, and its SKU is back to New's empty one.
    EXPECT_EQ(o.screen->selectedProductID(), madeID);
    EXPECT_EQ(made->sku(), QString());
    // Left again with no failure armed, the screen moves to Beans, and the new product is not in
    // the file.
    o.screen->setSelectedProductID(o.beans->id());
    EXPECT_EQ(o.screen->selectedProductID(), o.beans->id());
    StoreReadBack back(o.s.dir.path());
    EXPECT_EQ(back.find<Product>(madeID), nullptr);
}

TEST(EditsInPlace, BackUpNowSavesWhatWasTypedFirstAndStartsNothingWhenItCannot)
{
    BackupActionsHarness h;
    ModelContext& ctx = h.store.context();
    // The held runner keeps Back Up Now's work queued until finish, so the test can look at the
    // file while the backup is under way.
    HeldTaskRunner runner;
    h.environment->setTaskRunner(&runner);
    Customer* kofi = ctx.create<Customer>(QStringLiteral("Kofi"), QString(), QString(), QString(), qint64(0));
    ctx.save();
    // Kofi in the file at path as "name / phone", or "(none)" if he is not there.
    const auto inFile = [id = kofi->id()](const QString& path) {
        StoreReadBack back(path);
        const Customer* c = back.find<Customer>(id);
        return c ? c->name() + QStringLiteral(" / ") + c->phone() : QStringLiteral("(none)");
    };
    CustomersViewModel vm(h.environment.get(), &h.session);
    vm.select(kofi->id());

    vm.setName(QStringLiteral("Kofi Owusu"));
    // Set by the completion callback; an empty optional means no backup file was made.
    std::optional<QString> made;
    // Returns true once started; the callback gets the backup's path only when the held work
    // finishes.
    EXPECT_TRUE(BackupActions::backUpNow(*h.environment, false, false, nullptr, [&made](const std::optional<QString>& file) { made = file; }));
    // As the copy starts, before the backup's own save, the file holds the name.
    ASSERT_TRUE(runner.holdsWork());
    EXPECT_EQ(inFile(h.store.storeFile), QStringLiteral("Kofi Owusu / "));

    // Typed while the backup runs: saved by its screen as the backup ends, so a later failed
    // save of this customer puts back only what was typed after.
    vm.setPhone(QStringLiteral("0244"));
    runner.finish();
    // The callback ran and gave a backup file.
    ASSERT_TRUE(made);
    EXPECT_EQ(inFile(h.store.storeFile), QStringLiteral("Kofi Owusu / 0244"));
    vm.setName(QStringLiteral("Kofi Owusu Jr"));
    ctx.failNextSaveAtStatement(1);
    // The failing save is the one vm.save makes for the typed name.
    EXPECT_FALSE(vm.save());
    // The name goes back to the one saved as the backup started, and the phone stays, because it
    // was saved as the backup ended.
    EXPECT_EQ(kofi->name(), QStringLiteral("Kofi Owusu"));
    EXPECT_EQ(kofi->phone(), QStringLiteral("0244"));

    // The backup holds the name.
    QTemporaryDir unpacked;
    // The store member is written out to a plain file here so StoreReadBack can open it.
    const QString copy = unpacked.filePath(QStringLiteral("backup.store"));
    {
        const auto bytes = ZipArchive::read(StoreBackupService::kStoreMember, *made, qint64(1) << 30);
        ASSERT_TRUE(bytes);
        QFile out(copy);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(*bytes);
    }
    // The copy has the name but an empty phone: the phone was typed after the copy began.
    EXPECT_EQ(inFile(copy), QStringLiteral("Kofi Owusu / "));

    // A typed name that cannot be saved stops the backup, with the message where it was typed.
    const QStringList before = h.store.backupFiles();
    vm.setName(QStringLiteral("Kofi Mensah"));
    ctx.failNextSaveAtStatement(1);
    bool called = false;
    // Preset to a value so the checks can tell a callback that passed an empty optional from one
    // never called.
    made = QStringLiteral("(not called)");
    EXPECT_FALSE(BackupActions::backUpNow(*h.environment, true, false, nullptr, [&](const std::optional<QString>& file) {
        called = true;
        made = file;
    }));
    // The callback is still called, with no file, and nothing is left queued or shown as running.
    EXPECT_TRUE(called);
    EXPECT_FALSE(made);
    EXPECT_FALSE(vm.errorMessage().isEmpty());
    EXPECT_FALSE(runner.holdsWork());
    EXPECT_FALSE(h.environment->backupProgress().isRunning());
    // No platform alert: the message is on the customers screen instead.
    EXPECT_TRUE(h.platform.alerts.empty());
    EXPECT_EQ(h.store.backupFiles(), before);
    // The typed name is put back, and the file keeps what the first backup saved.
    EXPECT_EQ(kofi->name(), QStringLiteral("Kofi Owusu"));
    EXPECT_EQ(inFile(h.store.storeFile), QStringLiteral("Kofi Owusu / 0244"));
}

TEST(EditsInPlace, SavingWhatWasTypedLeavesNothingAndRemovesNothing)
{
    // A product: what was typed is saved, the product stays open; a new product left untouched stays.
    {
        OpenProduct o;
        o.type(QStringLiteral("RC-9"));
        // saveTyped writes what was typed without leaving: the file has it and Rice stays chosen.
        EXPECT_TRUE(o.s.env.editsInPlace().saveTyped());
        EXPECT_EQ(o.stored(), QStringLiteral("RC-9 / Grains / 12"));
        EXPECT_EQ(o.screen->selectedProductID(), o.rice->id());
        Product* made = o.screen->newProduct(std::nullopt);
        ASSERT_NE(made, nullptr);
        // Unlike leaving, saveTyped does not remove an untouched new product; it stays chosen.
        EXPECT_TRUE(o.s.env.editsInPlace().saveTyped());
        EXPECT_EQ(o.screen->selectedProductID(), made->id());
        EXPECT_FALSE(made->isDeleted());
    }
    // A customer: a blank new one stays chosen and stored.
    {
        CheckoutTestStore s;
        CustomersViewModel vm(&s.env, &s.session);
        vm.addNew();
        const QUuid made = vm.selectedID().value_or(QUuid());
        // The blank new customer is neither removed nor left; it stays chosen and in the file.
        EXPECT_TRUE(s.env.editsInPlace().saveTyped());
        EXPECT_EQ(vm.selectedID(), made);
        EXPECT_NE(StoreReadBack(s.dir.path()).find<Customer>(made), nullptr);
    }
    // A purchase order's notes.
    {
        PurchasingScreenStore store;
        PurchaseOrder* order = store.order("PO-0001");
        PurchaseOrdersViewModel orders(&store.env, &store.session);
        orders.select(order->id());
        PurchaseOrderDetailViewModel detail(*order, {}, {}, &store.env, &store.session);
        detail.setNotes(QStringLiteral("Deliver before noon"));
        // The notes are saved, the order stays chosen, and nothing is left waiting.
        EXPECT_TRUE(store.env.editsInPlace().saveTyped());
        EXPECT_EQ(orders.selectedOrderID(), order->id());
        EXPECT_EQ(StoreReadBack(store.dir.path()).find<PurchaseOrder>(order->id())->notes(), QStringLiteral("Deliver before noon"));
        EXPECT_FALSE(store.ctx.hasChanges());

        // A failure is shown there and puts the notes back.
        detail.setNotes(QStringLiteral("Call first"));
        // The armed failure hits the save saveTyped makes for the new notes.
        store.ctx.failNextSaveAtStatement(1);
        EXPECT_FALSE(store.env.editsInPlace().saveTyped());
        EXPECT_FALSE(detail.errorMessage().isEmpty());
        // The failure puts back the notes last saved, not the empty ones the order began with.
        EXPECT_EQ(order->notes(), QStringLiteral("Deliver before noon"));
    }
}

TEST(EditsInPlace, AProductValueTheScreenRefusesKeepsThePersonThereUntilItIsCorrectedOrPutBack)
{
    struct Refusal {
        const char* field;
        std::function<void(ProductEditorViewModel&)> type;
        QString message;
        // Rice's SKU / barcode / reorder level as the file holds them once the field is corrected.
        std::function<void(ProductEditorViewModel&)> correct;
        QString corrected;
        std::function<void(ProductEditorViewModel&)> putBack;
    };
    // Each row types a value Rice cannot take: a SKU or barcode Beans already has, or a reorder
    // level that is not a plain number.
    const std::vector<Refusal> refusals{
        {"SKU", [](ProductEditorViewModel& e) { e.setSku(QStringLiteral("SKU-Beans")); },
         QStringLiteral("The SKU SKU-Beans already belongs to \u201CBeans\u201D."), [](ProductEditorViewModel& e) { e.setSku(QStringLiteral("RC-9")); },
         QStringLiteral("RC-9 / 600111 / 5"), [](ProductEditorViewModel& e) { e.setSku(QStringLiteral("SKU-Rice")); }},
        {"barcode", [](ProductEditorViewModel& e) { e.setBarcode(QStringLiteral("600222")); },
         QStringLiteral("The barcode 600222 already belongs to \u201CBeans\u201D."),
         [](ProductEditorViewModel& e) { e.setBarcode(QStringLiteral("600333")); }, QStringLiteral("SKU-Rice / 600333 / 5"),
         [](ProductEditorViewModel& e) { e.setBarcode(QStringLiteral("600111")); }},
        {"reorder level", [](ProductEditorViewModel& e) { e.commitReorderLevel(QStringLiteral("a dozen")); },
         QStringLiteral("Enter the reorder level as a number, like 5."), [](ProductEditorViewModel& e) { e.commitReorderLevel(QStringLiteral("12")); },
         QStringLiteral("SKU-Rice / 600111 / 12"), [](ProductEditorViewModel& e) { e.commitReorderLevel(QStringLiteral("5")); }},
        {"reorder level in thousands", [](ProductEditorViewModel& e) { e.commitReorderLevel(QStringLiteral("1,000")); },
         QStringLiteral("Type the amount without thousands separators, like 1000.00."),
         [](ProductEditorViewModel& e) { e.commitReorderLevel(QStringLiteral("1000")); }, QStringLiteral("SKU-Rice / 600111 / 1000"),
         [](ProductEditorViewModel& e) { e.commitReorderLevel(QStringLiteral("5")); }},
    };
    enum class Way { asked, anotherProduct, newProduct, signingOut };
    const std::pair<Way, const char*> ways[] = {{Way::asked, "EditsInPlace::leave()"},
                                                {Way::anotherProduct, "choosing another product"},
                                                {Way::newProduct, "New Product"},
                                                {Way::signingOut, "signing out"}};
    for (const Refusal& refusal : refusals) {
        // Counted by index so the index can decide whether to correct or put back.
        for (std::size_t w = 0; w < std::size(ways); ++w) {
            const auto& [way, wayName] = ways[w];
            // Half the ways see the value corrected, the other half see it put back.
            const bool correcting = w % 2 == 0;
            SCOPED_TRACE(std::string(refusal.field) + ", " + wayName + (correcting ? ", corrected" : ", put back"));
            OpenProduct o;
            // Barcodes and a supplier are added after the editor was made, so updateEditor
            // refreshes it before anything is typed.
            o.rice->setBarcode(QStringLiteral("600111"));
            o.beans->setBarcode(QStringLiteral("600222"));
            o.s.ctx.create<Supplier>(QStringLiteral("Volta Wholesale"), QString(), QString(), QString(), QString(), true);
            o.s.ctx.save();
            o.screen->updateEditor(*o.editor);
            const QUuid riceID = o.rice->id();
            // Rice in the file: SKU / barcode / reorder level, then category / supplier.
            const auto stored = [&o, riceID] {
                StoreReadBack back(o.s.dir.path());
                const Product* p = back.find<Product>(riceID);
                return p->sku() + QStringLiteral(" / ") + p->barcode() + QStringLiteral(" / ") + QString::number(p->reorderLevel())
                    + QStringLiteral(" | ") + (p->category() ? p->category()->name() : QStringLiteral("-")) + QStringLiteral(" / ")
                    + p->supplier();
            };
            MainNavigationModel navigation(o.s.env, o.s.session);
            // Each way reports whether the person got out; choosing another product counts only if
            // the selection moved off Rice.
            const auto leave = [&]() -> bool {
                switch (way) {
                case Way::asked: return o.s.env.editsInPlace().leave();
                case Way::anotherProduct: o.screen->setSelectedProductID(o.beans->id()); return o.screen->selectedProductID() != riceID;
                case Way::newProduct: return o.screen->newProduct(std::nullopt) != nullptr;
                case Way::signingOut: return navigation.signOut(o.s.session);
                }
                return false;
            };

            // Typed with a category and a supplier, which are kept waiting with it.
            o.editor->chooseCategory(1);
            o.editor->chooseSupplier(1);
            // Typed after the category and supplier, so those wait on the same refused save.
            refusal.type(*o.editor);
            EXPECT_FALSE(leave());
            // The refusal message shows on the screen and stays in the editor, and the person
            // stays on Rice, still signed in.
            EXPECT_EQ(o.screen->errorMessage(), refusal.message);
            EXPECT_EQ(o.screen->selectedProductID(), riceID);
            EXPECT_EQ(o.s.session.currentUser(), o.s.cashier);
            EXPECT_EQ(o.editor->refusedMessage(), refusal.message) << "what was typed stays to be corrected";
            // The category and supplier stay on the in-memory Rice but unsaved: the file shows no
            // category and an empty supplier.
            EXPECT_EQ(o.rice->category(), o.grains);
            EXPECT_EQ(o.rice->supplier(), QStringLiteral("Volta Wholesale"));
            EXPECT_EQ(stored(), QStringLiteral("SKU-Rice / 600111 / 5 | - / "));
            // Asked again, it still refuses: nothing was put back.
            EXPECT_FALSE(o.s.env.editsInPlace().leave());
            EXPECT_FALSE(o.s.env.editsInPlace().saveTyped());
            EXPECT_EQ(stored(), QStringLiteral("SKU-Rice / 600111 / 5 | - / "));

            // Corrected or put back, the message goes and leaving saves what was typed.
            (correcting ? refusal.correct : refusal.putBack)(*o.editor);
            EXPECT_TRUE(o.screen->errorMessage().isEmpty());
            EXPECT_TRUE(leave());
            EXPECT_TRUE(o.screen->errorMessage().isEmpty());
            // Put back, the three fields are Rice's stored values, so only the category and
            // supplier change in the file.
            EXPECT_EQ(stored(), (correcting ? refusal.corrected : QStringLiteral("SKU-Rice / 600111 / 5"))
                                    + QStringLiteral(" | Grains / Volta Wholesale"));
        }
    }

    // A new product with a refused code typed into it is not taken for one left untouched.
    OpenProduct o;
    Product* made = o.screen->newProduct(std::nullopt);
    ASSERT_NE(made, nullptr);
    o.editor.reset(o.screen->makeEditor());
    o.editor->setSku(QStringLiteral("SKU-Beans"));
    // The refused code keeps the person on the new product, and it is not removed.
    EXPECT_FALSE(o.s.env.editsInPlace().leave());
    EXPECT_EQ(o.screen->selectedProductID(), made->id());
    EXPECT_FALSE(made->isDeleted());
    // Clearing the code puts New's empty SKU back.
    o.editor->setSku(QString());
    // With nothing refused, leave agrees; choosing Beans then removes the product as untouched.
    EXPECT_TRUE(o.s.env.editsInPlace().leave());
    o.screen->setSelectedProductID(o.beans->id());
    EXPECT_TRUE(made->isDeleted()) << "put back, it is untouched again and goes";
}

// A control that takes a field out of reach (hidden or disabled) takes what the field refused
// with it: the person is not kept on a record by text they can no longer correct.
TEST(EditsInPlace, ARefusedFieldTakenOutOfReachNoLongerKeepsThePersonThere)
{
    struct OutOfReach {
        const char* what;
        // Refuses text in the field, then takes the field out of reach, asking `leaves` whether
        // the person can leave after each.
        std::function<void(CheckoutTestStore&, const std::function<void(bool)>& leaves)> run;
    };
    // Shared by the two settings cases; appear has to succeed before their fields are typed into.
    const auto settingsScreen = [](CheckoutTestStore& s) {
        auto screen = std::make_unique<SettingsScreenModel>(s.env, s.session, nullptr);
        EXPECT_TRUE(screen->appear());
        return screen;
    };
    // A product of the type opened in its editor, the editor's field refusing, then the type changed.
    const auto productCase = [](CheckoutTestStore& s, const std::function<void(bool)>& leaves, ProductType type,
                                const std::function<void(ProductEditorViewModel&)>& refuse, ProductType typeAfter) {
        // Each product case starts from a product of the given type, saved, with an editor open on
        // it.
        Product* product = s.product(QStringLiteral("Haircut"), 30);
        product->setProductTypeRaw(Enums::rawValue(type));
        s.ctx.save();
        ProductsScreenModel screen(s.env, [&s] { return s.session.currentUser(); });
        screen.setSelectedProductID(product->id());
        std::unique_ptr<ProductEditorViewModel> editor(screen.makeEditor());
        refuse(*editor);
        // The refused text keeps the person there; changing the type takes the field out of reach.
        leaves(false);
        editor->setProductType(typeAfter);
        leaves(true);
    };
    const std::vector<OutOfReach> cases{
        {"a product's reorder level, once it is a service",
         [&productCase](CheckoutTestStore& s, const std::function<void(bool)>& leaves) {
             productCase(s, leaves, ProductType::inventory, [](ProductEditorViewModel& e) { e.commitReorderLevel(QStringLiteral("a dozen")); },
                         ProductType::service);
         }},
        {"a service's commission, once it holds stock",
         [&productCase](CheckoutTestStore& s, const std::function<void(bool)>& leaves) {
             productCase(s, leaves, ProductType::service, [](ProductEditorViewModel& e) { e.commitCommission(QStringLiteral("ten")); },
                         ProductType::inventory);
         }},
        {"a customer's credit limit, once Allow Credit is off",
         [](CheckoutTestStore& s, const std::function<void(bool)>& leaves) {
             Customer* kofi = s.customer(QStringLiteral("Kofi"));
             kofi->setAllowCredit(true);
             kofi->setCreditLimit(250);
             s.ctx.save();
             CustomersViewModel customers(&s.env, &s.session);
             customers.select(kofi->id());
             customers.commitCreditLimitText(QStringLiteral("1,000"));
             // The refused text stays in the field instead of being reformatted.
             EXPECT_EQ(customers.creditLimitText(), QStringLiteral("1,000"));
             leaves(false);
             customers.setAllowCredit(false);
             // With Allow Credit off, the field shows the stored limit again, formatted with two
             // decimals.
             EXPECT_EQ(customers.creditLimitText(), QStringLiteral("250.00"));
             leaves(true);
             // Leaving saved Allow Credit off and kept the stored limit of 250.
             EXPECT_FALSE(StoreReadBack(s.dir.path()).find<Customer>(kofi->id())->allowCredit());
             EXPECT_EQ(StoreReadBack(s.dir.path()).find<Customer>(kofi->id())->creditLimit(), 250.0);
         }},
        {"an order line's Ordered, once the line is removed",
         [](CheckoutTestStore& s, const std::function<void(bool)>& leaves) {
             Product* rice = s.product(QStringLiteral("Rice"), 10);
             PurchaseOrderService& orders = s.env.purchaseOrderService();
             PurchaseOrder* order = orders.createOrder(s.admin);
             PurchaseOrderLine* line = orders.addLine(*order, *rice, 4, 2.0, true);
             PurchaseOrderDetailViewModel detail(*order, {}, {}, &s.env, &s.session);
             detail.typeLineQuantity(*line, QStringLiteral("1,000"));
             // commitLine refuses the quantity, and the typed text stays on the line.
             EXPECT_FALSE(detail.commitLine(*line));
             EXPECT_EQ(detail.lineQuantityText(*line), QStringLiteral("1,000"));
             leaves(false);
             // Removing the line takes its refused quantity with it, without a message.
             detail.removeLine(*line);
             EXPECT_TRUE(detail.errorMessage().isEmpty());
             leaves(true);
         }},
        {"the loyalty rules, once loyalty is off",
         [&settingsScreen](CheckoutTestStore& s, const std::function<void(bool)>& leaves) {
             auto screen = settingsScreen(s);
             // Two loyalty fields refuse at once; turning loyalty off has to take both out of
             // reach.
             screen->loyalty()->setSpendPerPointText(QStringLiteral("1,000"));
             screen->loyalty()->setMinimumRedeemText(QStringLiteral("-1"));
             leaves(false);
             screen->loyalty()->setEnabled(false);
             leaves(true);
         }},
        {"the discount limit, once discounts need no approval",
         [&settingsScreen](CheckoutTestStore& s, const std::function<void(bool)>& leaves) {
             auto screen = settingsScreen(s);
             screen->approvals()->setDiscountLimitText(QStringLiteral("1,000"));
             leaves(false);
             // Once discounts need no approval, the refused limit no longer holds the person.
             screen->approvals()->setApproveDiscounts(false);
             leaves(true);
         }},
    };
    for (const OutOfReach& c : cases) {
        SCOPED_TRACE(c.what);
        CheckoutTestStore s;
        // Each case gets a fresh store; the callback compares the environment's leave with what
        // the case expects at that point.
        c.run(s, [&s](bool leaves) {
            EXPECT_EQ(s.env.editsInPlace().leave(), leaves) << (leaves ? "out of reach, leaving goes" : "the refused text keeps the person there");
        });
    }
}

TEST(EditsInPlace, APurchaseOrderNewMadeAndLeftBlankIsRemovedAndOneWithAnythingInItIsKept)
{
    PurchasingScreenStore store;
    PurchaseOrder* first = store.order("PO-0001");
    Product* rice = store.product("Rice", 0, 5, "Acme");
    store.supplier("Acme");
    // Order numbers in the file, sorted, so a list built in creation order can be compared
    // directly.
    const auto storedNumbers = [&store] {
        StoreReadBack back(store.dir.path());
        QStringList numbers;
        for (const PurchaseOrder* o : back.context().fetch<PurchaseOrder>())
            numbers << o->number();
        numbers.sort();
        return numbers;
    };
    PurchaseOrdersViewModel orders(&store.env, &store.session);
    MainNavigationModel navigation(store.env, store.session);

    // New twice, then another section: no blank draft stays behind.
    orders.newOrder();
    EXPECT_EQ(orders.selected()->number(), QStringLiteral("PO-0002"));
    EXPECT_EQ(storedNumbers(), (QStringList{"PO-0001", "PO-0002"}));
    // The blank PO-0002 is removed as New leaves it, and its number is not reused.
    orders.newOrder();
    EXPECT_EQ(orders.selected()->number(), QStringLiteral("PO-0003")) << "a removed draft's number is not given again";
    EXPECT_EQ(storedNumbers(), (QStringList{"PO-0001", "PO-0003"}));
    EXPECT_TRUE(navigation.leaveSection());
    // Leaving the section removed the blank draft and left no order chosen.
    EXPECT_TRUE(orders.selectedOrderID().isNull());
    EXPECT_EQ(storedNumbers(), QStringList{"PO-0001"});
    EXPECT_EQ(orders.orders().size(), 1u) << "the list no longer shows it";

    // Another order chosen and signing out leave it the same way.
    orders.newOrder();
    orders.select(first->id());
    EXPECT_EQ(orders.selectedOrderID(), first->id());
    EXPECT_EQ(storedNumbers(), QStringList{"PO-0001"});
    orders.newOrder();
    EXPECT_TRUE(navigation.signOut(store.session));
    EXPECT_EQ(storedNumbers(), QStringList{"PO-0001"});
    // Signing out left nobody signed in; admin is signed back in for the rest of the test.
    store.session.setCurrentUser(store.admin);

    // Anything put into it keeps it, also after a second New.
    const std::vector<std::pair<const char*, std::function<void(PurchaseOrderDetailViewModel&)>>> fillings{
        {"a line", [rice](PurchaseOrderDetailViewModel& d) { d.addProduct(*rice); }},
        {"a supplier", [](PurchaseOrderDetailViewModel& d) { d.chooseSupplier(1); }},
        {"notes", [](PurchaseOrderDetailViewModel& d) { d.setNotes(QStringLiteral("Call first")); }},
        {"a needed-by date", [](PurchaseOrderDetailViewModel& d) { d.setNeededBy(true); }},
    };
    QStringList kept{"PO-0001"};
    for (const auto& [what, fill] : fillings) {
        SCOPED_TRACE(what);
        orders.newOrder();
        const QString number = orders.selected()->number();
        {
            PurchaseOrderDetailViewModel detail(*orders.selected(), orders.stockItems(), orders.suppliers(), &store.env, &store.session);
            fill(detail);
            EXPECT_TRUE(detail.errorMessage().isEmpty());
            // The second New runs while the detail is alive, and what fill put in keeps the order.
            orders.newOrder();
        }
        kept << number;
        EXPECT_TRUE(storedNumbers().contains(number));
        // Choosing the first order leaves the blank order the second New made, which is removed,
        // so the file matches kept.
        orders.select(first->id());
        // kept grows in creation order and storedNumbers sorts; the zero-padded numbers make both
        // orders agree.
        EXPECT_EQ(storedNumbers(), kept);
    }

    // A supplier chosen and taken away again leaves nothing in it.
    orders.newOrder();
    {
        PurchaseOrderDetailViewModel detail(*orders.selected(), orders.stockItems(), orders.suppliers(), &store.env, &store.session);
        detail.chooseSupplier(1);
        // Index 0 takes the supplier off again, so the draft counts as blank.
        detail.chooseSupplier(0);
    }
    orders.select(first->id());
    EXPECT_EQ(storedNumbers(), kept);

    // A blank draft that cannot be removed stays chosen with the message; left again, it is kept.
    orders.newOrder();
    const QUuid made = orders.selectedOrderID();
    const QString madeNumber = orders.selected()->number();
    // The failing save is the one that would remove the blank draft.
    store.ctx.failNextSaveAtStatement(1);
    EXPECT_FALSE(navigation.leaveSection());
    EXPECT_EQ(orders.selectedOrderID(), made);
    EXPECT_FALSE(orders.errorMessage().isEmpty());
    // With the message cleared, the next leave succeeds and keeps the draft chosen and stored.
    orders.clearError();
    EXPECT_TRUE(navigation.leaveSection());
    EXPECT_EQ(orders.selectedOrderID(), made);
    EXPECT_TRUE(storedNumbers().contains(madeNumber));
    EXPECT_FALSE(store.ctx.hasChanges());
}

// What the log tells of a value put back as the application ends: the typed text is cut to its
// first characters, never inside one, and stays on one line.
TEST(EditsInPlace, AValuePutBackAtTheEndIsLoggedWithItsFirstCharactersOnOneLine)
{
    // One character outside the Basic Multilingual Plane, so it takes two UTF-16 units in a
    // QString.
    const QString emoji = QStringLiteral("\U0001F600");
    const QString long99 = QString(99, QLatin1Char('a'));
    struct Case {
        QString typed;
        QString logged;
    };
    // 100 characters are kept whole and 101 are cut to 100 with U+2026 added. 99 a's plus two
    // emoji make 101 characters, so the cut falls after the first emoji and not between its two
    // units. Each of newline, carriage return and tab becomes a space, so "two" and "three" end up
    // two spaces apart.
    const std::vector<Case> cases{
        {QStringLiteral("kofi@@example"), QStringLiteral("kofi@@example")},
        {QString(100, QLatin1Char('a')), QString(100, QLatin1Char('a'))},
        {QString(101, QLatin1Char('a')), QString(100, QLatin1Char('a')) + QChar(0x2026)},
        {long99 + emoji + emoji, long99 + emoji + QChar(0x2026)},
        {QString(100000, QLatin1Char('b')), QString(100, QLatin1Char('b')) + QChar(0x2026)},
        {QStringLiteral("one\ntwo\r\tthree"), QStringLiteral("one two  three")},
    };
    for (const Case& c : cases) {
        // recordTitle trims " Kofi " to "Kofi" inside the quotes of the log line.
        const EditsInPlace::Dropped dropped{EditsInPlace::recordTitle(QStringLiteral("customer"), QStringLiteral(" Kofi ")), QStringLiteral("Email"),
                                            c.typed, QStringLiteral("Enter an email address like name@example.com.")};
        EXPECT_EQ(dropped.logLine(QStringLiteral("SIGTERM came")),
                  QStringLiteral("What was typed into Email of customer \u201CKofi\u201D (\u201C") + c.logged
                      + QStringLiteral("\u201D) was refused and is not saved, as SIGTERM came and nobody can be asked: Enter an email address like "
                                       "name@example.com."));
    }
    // A name of only spaces gives the kind with "(no name)" instead of an empty quoted name.
    EXPECT_EQ(EditsInPlace::recordTitle(QStringLiteral("customer"), QStringLiteral("  ")), QStringLiteral("customer (no name)"));
}
