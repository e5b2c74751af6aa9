#include "ViewModels/PurchasingScreenStore.h"

#include "Utilities/TextCase.h"
#include "ViewModels/InventoryViewModel.h"
#include "ViewModels/POSViewModel.h"
#include "ViewModels/ProductSearchText.h"
#include "ViewModels/ProductsViewModel.h"
#include "ViewModels/PurchaseOrderDetailViewModel.h"
#include "ViewModels/PurchaseOrdersViewModel.h"
#include "ViewModels/RecordFilterModel.h"

#include <gtest/gtest.h>

namespace {

// Products whose texts try the kept search texts: letters beyond ASCII (a capital dotted I that
// lower-cases to two characters, a final sigma, an accent typed as one character and as letter
// and mark), a barcode with a line break in it, and one too long to be counted.
struct SearchTextStore : PurchasingScreenStore {
    std::vector<Product*> made;
    SearchTextStore()
    {
        const struct {
            const char* name;
            const char* sku;
            QString barcode;
        } products[] = {
            {"Crème brûlée", "CB-1", QStringLiteral("500123")},
            {"Cre\u0300me fraîche", "cf-2", QStringLiteral("AB12")},
            {"İstanbul Tea", "IT\n3", QStringLiteral("ab\n12")},
            {"ΟΔΟΣ Soap", "OS-4", QString(70000, QLatin1Char('7'))},
            {"Plain Rice", "PR-5", QString()},
        };
        for (const auto& p : products) {
            Product* made = product(QString::fromUtf8(p.name));
            made->setSku(QString::fromUtf8(p.sku));
            made->setBarcode(p.barcode);
            this->made.push_back(made);
        }
        ctx.save();
    }
};

const QStringList kSearchTextQueries{
    QStringLiteral("cr"),      QStringLiteral("crè"),    QStringLiteral("Cre\u0300"), QStringLiteral("i̇st"), QStringLiteral("İST"),
    QStringLiteral("οδος"),    QStringLiteral("ς soap"), QStringLiteral("ab"),        QStringLiteral("AB"),   QStringLiteral("ab\n12"),
    QStringLiteral("12"),      QStringLiteral("77"),     QStringLiteral("\n"),        QStringLiteral(" "),    QStringLiteral("-"),
    QStringLiteral("500123"),  QStringLiteral("t\n3"),   QStringLiteral("rice"),
};

} // namespace

TEST(ProductSearchText, EverySearchOverTheCatalogueFindsInTheKeptTextWhatTheProductsOwnFieldsHold)
{
    // The products screen, the till, Inventory and an order's product search each read a
    // product's kept text instead of its fields; for every product and search they find exactly
    // what the fields give.
    SearchTextStore s;
    ProductsViewModel products;
    POSViewModel till{s.session};
    InventoryViewModel inventory(&s.env, &s.session);
    PurchaseOrdersViewModel orders(&s.env, &s.session);
    PurchaseOrderDetailViewModel detail(*s.order(QStringLiteral("PO-0001")), orders.stockItems(), orders.suppliers(), &s.env, &s.session);
    for (const QString& query : kSearchTextQueries) {
        SCOPED_TRACE(query.toStdString());
        products.setSearchText(query);
        till.setSearchText(query);
        inventory.setSearchText(query);
        detail.setProductSearch(query);
        QStringList inInventory;
        QStringList addable;
        for (Product* p : s.made) {
            SCOPED_TRACE(p->name().toStdString());
            EXPECT_EQ(products.passes(*p, ProductSearchText::of(*p, ProductSearchText::Letters::Folded)), products.passes(*p, QStringView()));
            EXPECT_EQ(till.passesCategoryAndSearch(*p, ProductSearchText::of(*p, ProductSearchText::Letters::Lowered)),
                      till.passesCategoryAndSearch(*p, QStringView()));
            if (TextCase::containsIgnoringCase(p->name(), query) || TextCase::containsIgnoringCase(p->sku(), query))
                inInventory << p->name();
            if (p->barcode() == query || TextCase::containsIgnoringCase(p->name(), query) || TextCase::containsIgnoringCase(p->sku(), query))
                addable << p->name();
        }
        QStringList listed;
        for (int row = 0; row < inventory.listModel()->rowCount(); ++row)
            listed << inventory.listModel()->index(row, 0).data().toString();
        std::sort(inInventory.begin(), inInventory.end());
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, inInventory);
        QStringList found;
        for (const Product* p : detail.addableProducts())
            found << p->name();
        std::sort(addable.begin(), addable.end());
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, addable);
    }
}
