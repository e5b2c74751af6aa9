#include "ViewModels/PurchasingScreenStore.h"

#include "ViewModels/PurchaseOrderLineEditor.h"

#include <gtest/gtest.h>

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
    PurchaseOrder* order = store.order("PO-0001");
    PurchaseOrderLine* line = store.line(*order, *store.product("Sugar", 0, 5, "", SellingUnit::kg), 3, 4.3333);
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
        {"3", "1,50", 3, -1},             // a comma in a cost makes it unreadable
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
