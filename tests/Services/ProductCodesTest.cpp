/*
 * Checks the lookups that tell the editor of one product which other product already holds a typed
 * SKU or barcode. A match ignores letter case and blanks around the code, and it reflects unsaved
 * edits, pending deletes, rollbacks and unsaved new products. Each case runs twice on a fresh
 * store: once with a ProductCodes::Kept made to follow the context, and once without one. Both
 * runs must name the same owner. In the kept run the test also requires that the kept codes were
 * read in full only once.
 */
#include "Services/ProductCodes.h"

#include "Models/ModelTestStore.h"
#include "Models/Product.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Members initialize in declaration order: store, then ctx, then hammer, saw and rice. So make()
// already has a context when the products are built, and hammer is the oldest product.
struct ProductCodesStore {
    ModelTestStore store;
    ModelContext& ctx = store.ctx;
    Product* hammer = make(QStringLiteral("Claw Hammer"), QStringLiteral("HW-001"), QStringLiteral("6001"));
    Product* saw = make(QStringLiteral("Saw"), QStringLiteral("SW-1"), QStringLiteral("6002"));
    // The product being edited.
    Product* rice = make(QStringLiteral("Rice"), QStringLiteral("RC-1"), QStringLiteral("6003"));

    // Saving here makes the three products stored rather than pending, so a later rollback keeps
    // them and only undoes what a case changed.
    ProductCodesStore() { ctx.save(); }

    // Only name, SKU and barcode vary between products; every other constructor argument is the
    // same for all of them.
    Product* make(const QString& name, const QString& sku, const QString& barcode)
    {
        return ctx.create<Product>(sku, barcode, name, nullptr, 1.0, 2.0, 0.0, 0.0, 0.0, QString(), true, ProductType::inventory,
                                   SellingUnit::each);
    }
};

// Chooses whether a check calls otherWithSku or otherWithBarcode.
enum class Code { sku, barcode };

// What the editor of `rice` is told about a typed code: the name of the product that has it, or
// empty when it is free.
using ProductCodesCheck = std::function<void(Code code, const QString& typed, const QString& owner)>;

} // namespace

TEST(ProductCodes, ACodeIsRefusedExactlyWhileAnotherProductInTheStoreHasItWhetherTheCodesAreKeptOrNot)
{
    const struct {
        const char* what;
        std::function<void(ProductCodesStore& s, const ProductCodesCheck& check)> steps;
    } cases[] = {
        {"a code another product has",
         [](ProductCodesStore&, const ProductCodesCheck& check) {
             check(Code::sku, QStringLiteral("HW-001"), QStringLiteral("Claw Hammer"));
             check(Code::barcode, QStringLiteral("6002"), QStringLiteral("Saw"));
         }},
        {"letter case and blanks around it do not count",
         [](ProductCodesStore& s, const ProductCodesCheck& check) {
             // " hw-001  " still finds HW-001, because blanks around the code and letter case do
             // not count.
             check(Code::sku, QStringLiteral(" hw-001  "), QStringLiteral("Claw Hammer"));
             check(Code::barcode, QStringLiteral("6002 "), QStringLiteral("Saw"));
             // Blanks around a stored code are ignored as well. "  Sw-9 " matches "sW-9".
             s.saw->setSku(QStringLiteral("  Sw-9 "));
             s.ctx.save();
             check(Code::sku, QStringLiteral("sW-9"), QStringLiteral("Saw"));
             // This change is not saved, yet the lookup sees it, and case folding reaches
             // non-ASCII letters such as Ä and ä.
             s.saw->setSku(QStringLiteral("ÄB-1"));
             check(Code::sku, QStringLiteral("äb-1"), QStringLiteral("Saw"));
             // A blank inside the code does count, so "HW-0 01" matches nothing.
             check(Code::sku, QStringLiteral("HW-0 01"), QString());
         }},
        {"the product's own code",
         [](ProductCodesStore& s, const ProductCodesCheck& check) {
             // rice is passed as the product to skip, so its own code, even changed and unsaved,
             // is never reported.
             check(Code::sku, QStringLiteral("RC-1"), QString());
             check(Code::sku, QStringLiteral("rc-1 "), QString());
             check(Code::barcode, QStringLiteral("6003"), QString());
             s.rice->setSku(QStringLiteral("RC-2"));
             check(Code::sku, QStringLiteral("RC-2"), QString());
         }},
        {"a blank code is no one's, though others' codes are blank",
         [](ProductCodesStore& s, const ProductCodesCheck& check) {
             // Two other products now have empty or blank barcodes, yet an empty or blank typed
             // code must still find no one.
             s.saw->setBarcode(QString());
             s.hammer->setBarcode(QStringLiteral("  "));
             check(Code::barcode, QString(), QString());
             check(Code::barcode, QStringLiteral(" "), QString());
         }},
        {"an SKU is no barcode",
         [](ProductCodesStore&, const ProductCodesCheck& check) {
             // SKUs are compared only with SKUs and barcodes only with barcodes.
             check(Code::barcode, QStringLiteral("HW-001"), QString());
             check(Code::sku, QStringLiteral("6001"), QString());
         }},
        {"a code freed by a change, saved or not",
         [](ProductCodesStore& s, const ProductCodesCheck& check) {
             // Unsaved changes free the old codes at once and take the new ones. They stay that
             // way after the save.
             s.hammer->setSku(QStringLiteral("HW-002"));
             s.hammer->setBarcode(QStringLiteral("7001"));
             check(Code::sku, QStringLiteral("HW-001"), QString());
             check(Code::sku, QStringLiteral("HW-002"), QStringLiteral("Claw Hammer"));
             check(Code::barcode, QStringLiteral("6001"), QString());
             s.ctx.save();
             check(Code::sku, QStringLiteral("HW-001"), QString());
             check(Code::barcode, QStringLiteral("7001"), QStringLiteral("Claw Hammer"));
         }},
        {"a code freed by a delete, saved or not",
         [](ProductCodesStore& s, const ProductCodesCheck& check) {
             // A pending removal already frees hammer's codes before the save.
             s.ctx.remove(s.hammer);
             check(Code::sku, QStringLiteral("HW-001"), QString());
             check(Code::barcode, QStringLiteral("6001"), QString());
             s.ctx.save();
             check(Code::sku, QStringLiteral("HW-001"), QString());
         }},
        {"a delete or a change rolled back takes the code back",
         [](ProductCodesStore& s, const ProductCodesCheck& check) {
             s.ctx.remove(s.hammer);
             s.saw->setSku(QStringLiteral("SW-2"));
             check(Code::sku, QStringLiteral("HW-001"), QString());
             check(Code::sku, QStringLiteral("SW-1"), QString());
             // Rollback brings back the saved state: hammer and SW-1 are owned again, and SW-2 is
             // free.
             s.ctx.rollback();
             check(Code::sku, QStringLiteral("HW-001"), QStringLiteral("Claw Hammer"));
             check(Code::sku, QStringLiteral("SW-1"), QStringLiteral("Saw"));
             check(Code::sku, QStringLiteral("SW-2"), QString());
         }},
        {"a product not saved yet has its codes; rolled back, it frees them",
         [](ProductCodesStore& s, const ProductCodesCheck& check) {
             // The new product is never saved, but its codes are taken until the rollback discards
             // it.
             s.make(QStringLiteral("Nails"), QStringLiteral("NL-1"), QStringLiteral("6004"));
             check(Code::sku, QStringLiteral("nl-1"), QStringLiteral("Nails"));
             check(Code::barcode, QStringLiteral("6004"), QStringLiteral("Nails"));
             s.ctx.rollback();
             check(Code::sku, QStringLiteral("NL-1"), QString());
             check(Code::barcode, QStringLiteral("6004"), QString());
         }},
        {"of two products with one code, the older is named until it lets the code go",
         [](ProductCodesStore& s, const ProductCodesCheck& check) {
             // Saw and hammer now share HW-001. The older hammer is named until it changes its
             // SKU, and then saw is.
             s.saw->setSku(QStringLiteral("hw-001"));
             check(Code::sku, QStringLiteral("HW-001"), QStringLiteral("Claw Hammer"));
             s.hammer->setSku(QStringLiteral("HW-9"));
             check(Code::sku, QStringLiteral("HW-001"), QStringLiteral("Saw"));
         }},
    };
    // Every case runs on a freshly built store in both modes, so no case sees another's edits.
    for (const bool kept : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (kept ? ", codes kept" : ", codes not kept"));
            ProductCodesStore s;
            // Kept before the changes, the codes follow them; else each lookup reads every product.
            std::unique_ptr<ProductCodes::Kept> codes;
            if (kept) {
                // The Kept object is built after the store's initial save and before any case step
                // runs.
                codes = std::make_unique<ProductCodes::Kept>(s.ctx);
                codes->follow(s.ctx);
            }
            c.steps(s, [&s](Code code, const QString& typed, const QString& owner) {
                // The lookups receive only the context and rice, never codes. The two modes differ
                // only in whether codes was made to follow s.ctx.
                const Product* found = code == Code::sku ? ProductCodes::otherWithSku(s.ctx, typed, s.rice)
                                                         : ProductCodes::otherWithBarcode(s.ctx, typed, s.rice);
                // No product found maps to an empty name, so an empty owner means the code is
                // free.
                EXPECT_EQ(found ? found->name() : QString(), owner) << typed.toStdString();
            });
            if (codes) {
                // Two full reads means one per code kind, SKU and barcode. Even cases with saves,
                // deletes and rollbacks must not cause another full read.
                EXPECT_EQ(codes->wholeReadings(), 2u) << "each code was read whole once, when first kept";
            }
        }
    }
}
