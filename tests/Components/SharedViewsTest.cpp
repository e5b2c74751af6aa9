/*
 * Exercises the shared widgets through what they visibly produce: child labels found by object
 * name, geometry measured after the widget is shown, and the text a badge or label ends up
 * showing. The layout tests show a real window and call QApplication::processEvents so that
 * layouts settle before any geometry is read. EmptyStateView and StatCard are checked through the
 * child labels they build. MessageLabel is checked through the lines it reports and through the
 * button below it staying in place. WidgetRowDelegate is checked by which row widgets are visible
 * straight after a model change.
 */
#include "Components/EmptyStateView.h"
#include "Components/MessageLabel.h"
#include "Components/ProductTypeBadge.h"
#include "Components/StatCard.h"
#include "Components/SymbolIcons.h"
#include "Components/WidgetRowDelegate.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QStandardItemModel>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

TEST(EmptyStateView, ShowsTitleAndMessage)
{
    // Children are looked up by object name, so renaming emptyStateTitle, emptyStateMessage or
    // emptyStateIcon in the view breaks these lookups. A missing child returns null, which these
    // lines dereference at once and so crash on rather than fail.
    EmptyStateView view(QStringLiteral("cart.fill"), QStringLiteral("No products"), QStringLiteral("Add one to start."));
    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("emptyStateTitle"))->text(), QStringLiteral("No products"));
    EXPECT_EQ(view.findChild<QLabel*>(QStringLiteral("emptyStateMessage"))->text(), QStringLiteral("Add one to start."));
    EXPECT_FALSE(view.findChild<QLabel*>(QStringLiteral("emptyStateIcon"))->pixmap().isNull());
}

TEST(EmptyStateView, WrappedTextIsShownWholeInANarrowPane)
{
    const QString message = QStringLiteral(
        "Only Inventory Items have stock to count. Non-inventory items and services are sold without stock — manage them in Products.");
    // Each width gets a fresh view, from a narrow pane to a wide one, so the labels are measured
    // both when the text wraps over several lines and when it has more room.
    for (const int width : {240, 360, 700}) {
        EmptyStateView view(QStringLiteral("archivebox"), QStringLiteral("No stock-tracked items"), message);
        // The height stays at 500 so that only the width varies. Showing the view and pumping
        // events gives the labels real geometry before they are measured.
        view.resize(width, 500);
        view.show();
        QApplication::processEvents();
        for (const char* name : {"emptyStateTitle", "emptyStateMessage"}) {
            auto* label = view.findChild<QLabel*>(QString::fromLatin1(name));
            // Every wrapped line fits in the height the label was given.
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << name << " at " << width;
            // A label wider than the view would mean its text runs past the pane's edge instead of
            // wrapping inside it.
            EXPECT_LE(label->width(), width) << name << " at " << width;
        }
    }
}

TEST(MessageLabel, HeldLinesKeepTheButtonBelowWhereItIsWhateverTheMessage)
{
    QWidget form;
    auto* column = new QVBoxLayout(&form);
    auto* message = new MessageLabel(&form);
    // The two lines are held before any message is set, so the label's height is reserved from the
    // start.
    message->holdLines(2);
    column->addWidget(message);
    auto* button = new QPushButton(QStringLiteral("Apply"), &form);
    column->addWidget(button);
    column->addStretch(1);
    form.resize(240, 400);
    form.show();
    QApplication::processEvents();
    // The button's place with no message set is the reference that every case below must keep.
    const QRect place = button->geometry();
    const QString longMessage = QStringLiteral(
        "The printer Front Counter is paused, so the receipt is waiting in its queue; ask someone who looks after the printers "
        "to start it again, then print the receipt once more.");
    struct Case {
        QString message;
        int lines;
        bool cut;
    };
    // A short message fits on one line, the long one is cut to the two held lines, and an empty
    // message shows no line at all. In all three cases the button must stay at the reference
    // place.
    for (const Case& c : {Case{QStringLiteral("Enter a whole number."), 1, false}, Case{longMessage, 2, true}, Case{QString(), 0, false}}) {
        message->setMessage(c.message);
        QApplication::processEvents();
        EXPECT_EQ(button->geometry(), place) << c.message.toStdString();
        const QStringList lines = message->shownLines();
        ASSERT_EQ(lines.size(), c.lines) << c.message.toStdString();
        // message() gives back the whole text even when the shown lines are cut.
        EXPECT_EQ(message->message(), c.message);
        // A message cut to the held lines ends in "…" and is there whole in the tooltip.
        EXPECT_EQ(!lines.isEmpty() && lines.last().endsWith(QChar(0x2026)), c.cut) << c.message.toStdString();
        // An uncut message leaves the tooltip empty.
        EXPECT_EQ(message->toolTip(), c.cut ? c.message : QString());
        // Each shown line, measured in the label's own font, must fit the content width, so no
        // line is clipped at the edge.
        for (const QString& line : lines)
            EXPECT_LE(message->fontMetrics().horizontalAdvance(line), message->contentsRect().width()) << line.toStdString();
    }
}

// Margins given after the lines are held (a sheet's own padding) add to the room, so the held
// lines still show whole inside them.
TEST(MessageLabel, MarginsGivenAfterHoldingLinesStillLeaveTheHeldLinesTheirRoom)
{
    MessageLabel message;
    message.holdLines(2);
    message.setContentsMargins(4, 6, 4, 8);
    // Only the width is set here. The height stays what the label chose itself, which the last
    // check requires to include the margins.
    message.resize(240, message.height());
    message.setMessage(QStringLiteral(
        "The printer Front Counter is paused, so the receipt is waiting in its queue; ask someone who looks after the printers "
        "to start it again, then print the receipt once more."));
    EXPECT_EQ(message.shownLines().size(), 2);
    // With 2 held lines the content height is exactly two line spacings: a line spacing of 16
    // gives 32, and adding the top margin 6 and the bottom margin 8 gives a widget height of 46.
    EXPECT_EQ(message.contentsRect().height(), 2 * message.fontMetrics().lineSpacing());
    EXPECT_EQ(message.height(), 2 * message.fontMetrics().lineSpacing() + 6 + 8);
}

TEST(ProductTypeBadge, TitlesPerTypeAndForm)
{
    struct Case {
        ProductType type;
        bool compact;
        const char* title;
    };
    // The compact form drops the word Item, and the service title is the same in both forms.
    const Case cases[]{
        {ProductType::inventory, false, "Inventory Item"},     {ProductType::inventory, true, "Inventory"},
        {ProductType::nonInventory, false, "Non-Inventory Item"}, {ProductType::nonInventory, true, "Non-Inventory"},
        {ProductType::service, false, "Service"},              {ProductType::service, true, "Service"},
    };
    for (const auto& c : cases) {
        ProductTypeBadge badge(c.type, c.compact);
        EXPECT_EQ(badge.text(), QString::fromLatin1(c.title));
        // The size hint must be wider than the text alone, which leaves room for the badge's
        // padding around it.
        EXPECT_GT(badge.sizeHint().width(), badge.fontMetrics().horizontalAdvance(badge.text()));
    }
    // color is static, so the colour is compared without building a badge.
    EXPECT_EQ(ProductTypeBadge::color(ProductType::service), QColor(0x8E, 0x44, 0xD6));
}

TEST(StatCard, SubtitleLineOnlyWhenGiven)
{
    // Passing std::nullopt as the subtitle means no subtitle label is created at all, so the card
    // holds three labels.
    StatCard plain(QStringLiteral("Sales"), QStringLiteral("₵10.00"), std::nullopt, QStringLiteral("banknote"), Qt::green);
    EXPECT_EQ(plain.findChild<QLabel*>(QStringLiteral("statCardValue"))->text(), QStringLiteral("₵10.00"));
    EXPECT_EQ(plain.findChild<QLabel*>(QStringLiteral("statCardTitle"))->text(), QStringLiteral("Sales"));
    EXPECT_EQ(plain.findChild<QLabel*>(QStringLiteral("statCardSubtitle")), nullptr);
    EXPECT_EQ(plain.findChildren<QLabel*>().size(), 3);

    // Giving a subtitle adds exactly one label, and subtitle() hands the same text back.
    StatCard noted(QStringLiteral("Sales"), QStringLiteral("3"), QStringLiteral("today"), QStringLiteral("banknote"), Qt::green);
    EXPECT_EQ(noted.findChildren<QLabel*>().size(), 4);
    EXPECT_EQ(noted.subtitle().value_or(QString()), QStringLiteral("today"));
}

TEST(SymbolIcons, EverySectionSymbolHasAThemeNameAndAnIcon)
{
    // Each of these section symbols needs both a non-empty theme name and a non-null icon.
    for (const char* name : {"cart.fill", "storefront.fill", "gearshape.fill", "calendar", "banknote", "receipt"}) {
        EXPECT_FALSE(SymbolIcons::themeName(QString::fromLatin1(name)).isEmpty()) << name;
        EXPECT_FALSE(SymbolIcons::icon(QString::fromLatin1(name)).isNull()) << name;
    }
    // An unknown name draws nothing rather than a stand-in from elsewhere.
    EXPECT_TRUE(SymbolIcons::icon(QStringLiteral("no.such.symbol")).isNull());
}

TEST(WidgetRowDelegate, ARowRedrawnShowsOnlyItsNewWidgetBeforeTheOldOneIsDeleted)
{
    QStandardItemModel model;
    model.appendRow(new QStandardItem(QStringLiteral("PO-0001 · Tema Traders")));
    QListView view;
    view.setModel(&model);
    // The factory builds a fresh QLabel from the row's display text each time it is called, tagged
    // rowLabel so that the test can find every copy.
    new WidgetRowDelegate(&view, [](const QModelIndex& row) {
        auto* label = new QLabel(row.data().toString());
        label->setObjectName(QStringLiteral("rowLabel"));
        return label;
    });
    view.resize(400, 200);
    view.show();
    QApplication::processEvents();

    // The old widget goes only at the next turn of the event loop; until then it must not be
    // drawn under the new one.
    model.item(0)->setText(QStringLiteral("PO-0001 · Accra Wholesale & Sons"));
    // The search runs straight after setText, with no processEvents in between, so the old label
    // may still exist at this point; only the visible labels are collected.
    QStringList shown;
    for (const QLabel* label : view.viewport()->findChildren<QLabel*>(QStringLiteral("rowLabel")))
        if (label->isVisible())
            shown << label->text();
    // Exactly one visible label is expected, and it carries the new text.
    EXPECT_EQ(shown, QStringList{QStringLiteral("PO-0001 · Accra Wholesale & Sons")});
}
