#include "ViewModels/PurchasingScreenStore.h"

#include "ViewModels/PurchaseOrderLineEditor.h"

#include "Utilities/LocaleSwitch.h"

#include <gtest/gtest.h>

namespace {

// Sugar, sold by the kilogram, on a new order.
PurchaseOrderLine* sugarOrderLine(PurchasingScreenStore& store, double quantity, double cost)
{
    PurchaseOrder* order = store.order("PO-0001");
    return store.line(*order, *store.product("Sugar", 0, 5, "", SellingUnit::kg), quantity, cost);
}

struct LineRefusalCase {
    QString quantity;
    QString cost;
    bool refused;
};

// Each pair of texts typed into the editor is refused, with the grouped thousands' message, or not.
void expectLineRefusals(PurchaseOrderLineEditor& editor, const std::vector<LineRefusalCase>& cases)
{
    for (const LineRefusalCase& c : cases) {
        editor.setQuantity(c.quantity);
        editor.setCost(c.cost);
        const auto refusal = editor.refusal();
        EXPECT_EQ(refusal.has_value(), c.refused) << c.quantity.toStdString() << " " << c.cost.toStdString();
        if (refusal) {
            // The example is written as the running locale writes numbers.
            EXPECT_EQ(refusal->message, QStringLiteral("Type the amount without thousands separators, like 1000") + QLocale().decimalPoint()
                                    + QStringLiteral("00."));
        }
    }
}

} // namespace

TEST(PurchaseOrderLineEditor, CostsShowTwoToFourDecimals)
{
    const std::vector<std::pair<double, QString>> cases{
        {4.5, "4.50"}, {12, "12.00"}, {4.3333, "4.3333"}, {2.3456, "2.3456"}, {4.333, "4.333"}, {0, "0.00"}, {1234.5, "1234.50"},
    };
    for (const auto& [cost, text] : cases)
        EXPECT_EQ(PurchaseOrderLineEditor::costText(cost), text) << cost;
}

TEST(PurchaseOrderLineEditor, OnlyAnEditedFieldThatReadsDifferentlyIsSent)
{
    PurchasingScreenStore store;
    PurchaseOrderLine* line = sugarOrderLine(store, 3, 4.3333);
    PurchaseOrderLineEditor editor(*line);
    EXPECT_EQ(editor.quantity(), QStringLiteral("3"));
    EXPECT_EQ(editor.cost(), QStringLiteral("4.3333"));
    // Passing through the row changes nothing: a four-decimal cost is kept.
    EXPECT_FALSE(editor.change(*line).has_value());
    editor.setQuantity(QStringLiteral("3.0"));
    EXPECT_FALSE(editor.change(*line).has_value());

    struct Case {
        QString quantity;
        QString cost;
        double sentQuantity;
        double sentCost;
    };
    const std::vector<Case> cases{
        {" 2,5 ", "4.3333", 2.5, 4.3333},  // the cost field untouched: the stored cost goes whole
        {"3", "4.35", 3, 4.35},
        {"", "4.3333", -1, 4.3333},
        {"3", "1,50", 3, 1.5},            // a decimal comma reads
        {"3", "1e400", 3, -1},
        {"3", "abc", 3, -1},
    };
    for (const Case& c : cases) {
        editor.setQuantity(c.quantity);
        editor.setCost(c.cost);
        const auto change = editor.change(*line);
        ASSERT_TRUE(change.has_value()) << c.quantity.toStdString() << " " << c.cost.toStdString();
        EXPECT_DOUBLE_EQ(change->first, c.sentQuantity);
        EXPECT_DOUBLE_EQ(change->second, c.sentCost);
    }
    // After the service stored 12.3456 kg, the fields show what is stored.
    store.env.purchaseOrderService().updateLine(*line, 12.3456, 4.3333);
    editor.reload(*line);
    EXPECT_EQ(editor.quantity(), QStringLiteral("12.346"));
    EXPECT_EQ(editor.cost(), QStringLiteral("4.3333"));
}

TEST(PurchaseOrderLineEditor, GroupedThousandsAreRefusedWithTheirMessageAndSendNothing)
{
    PurchasingScreenStore store;
    PurchaseOrderLine* line = sugarOrderLine(store, 3, 4.5);
    PurchaseOrderLineEditor editor(*line);
    EXPECT_FALSE(editor.refusal().has_value());
    expectLineRefusals(editor, {
        {"1,000", "4.50", true}, {"1.000.000", "4.50", true}, {"3", "1,250", true}, {"3", "1,000.50", true},
        {"1.500", "4.50", false}, {"3", "4,75", false},       {"abc", "4.50", false},
    });
    // A field shown as stored is never refused, whatever it reads.
    editor.reload(*line);
    EXPECT_FALSE(editor.refusal().has_value());
    EXPECT_DOUBLE_EQ(line->quantityOrdered(), 3);
    EXPECT_DOUBLE_EQ(line->unitCost(), 4.5);
}

TEST(PurchaseOrderLineEditor, ALineIsShownAndReadInTheLocalesNotation)
{
    PurchasingScreenStore store;
    LocaleSwitch german;  // after the store, which writes its dates in US English
    EXPECT_EQ(PurchaseOrderLineEditor::costText(4.5), QStringLiteral("4,50"));
    EXPECT_EQ(PurchaseOrderLineEditor::costText(4.333), QStringLiteral("4,333"));
    EXPECT_EQ(PurchaseOrderLineEditor::quantityText(1.125), QStringLiteral("1,125"));
    PurchaseOrderLine* line = sugarOrderLine(store, 1.5, 4.333);
    PurchaseOrderLineEditor editor(*line);
    EXPECT_EQ(editor.quantity(), QStringLiteral("1,5"));
    EXPECT_EQ(editor.cost(), QStringLiteral("4,333"));
    EXPECT_FALSE(editor.change(*line).has_value());

    // "1.000" and "4.500" are thousands here: refused, never sent as 1 and 4.5.
    expectLineRefusals(editor, {
        {"1.000", "4,333", true}, {"1,5", "4.500", true}, {"1.500", "4,333", true}, {"2,5", "4,5", false}, {"1000", "4,333", false},
    });
    EXPECT_EQ(editor.change(*line), std::make_optional(std::make_pair(1000.0, 4.333)));
}
