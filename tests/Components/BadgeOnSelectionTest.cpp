// Status badges on list rows ("Partially Refunded", "Owes ₵21.60", "Booked", "Sent") read as well
// on a selected row as on any other: each row is drawn as the list draws it, unselected and
// selected, and the contrast between the badge's text and what is behind it is measured on the
// picture.
#include "Components/RecordRowDelegate.h"
#include "Components/StatusBadge.h"
#include "Components/WidgetRowDelegate.h"
#include "Models/POSSchema.h"
#include "Models/PurchaseOrder.h"
#include "Models/Staff.h"
#include "Models/Supplier.h"
#include "Persistence/ModelContainer.h"
#include "Utilities/Palette.h"
#include "ViewModels/RecordTableModel.h"
#include "Views/Appointments/AppointmentRow.h"
#include "Views/PurchaseOrders/PurchaseOrderStatusBadge.h"
#include "Views/Sales/SaleRowDelegate.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QStandardItemModel>
#include <QTest>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <map>

namespace {

// A selection as strong as a desktop's: white text on a saturated blue, in every colour group.
void selectionColours(QWidget& list)
{
    QPalette p = list.palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Highlight, QColor(0x0A, 0x64, 0xD2));
        p.setColor(group, QPalette::HighlightedText, Qt::white);
        p.setColor(group, QPalette::Base, Qt::white);
    }
    list.setPalette(p);
}

double luminance(QRgb rgb)
{
    const auto channel = [](int v) {
        const double c = v / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Where the badge is: the pixels of a coloured (not grey) hue on the unselected row.
QRect colouredArea(const QImage& row)
{
    QRect area;
    for (int y = 0; y < row.height(); ++y)
        for (int x = 0; x < row.width(); ++x) {
            const QColor c = row.pixelColor(x, y);
            if (c.hsvSaturation() > 60 && c.value() > 60)
                area |= QRect(x, y, 1, 1);
        }
    return area;
}

// The badge's text against what is behind it: the commonest colour of the area is its
// background, and the text is the pixel that stands out from it the most.
double badgeContrast(const QImage& row, const QRect& area)
{
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[row.pixel(x, y)];
    QRgb background = 0;
    int most = -1;
    for (const auto& [rgb, n] : counts)
        if (n > most) {
            most = n;
            background = rgb;
        }
    double best = 1;
    for (const auto& [rgb, n] : counts)
        best = std::max(best, contrast(rgb, background));
    return best;
}

// One list row as the list shows it, selected or not, and where its badge is (none: wherever
// the unselected row shows a colour).
struct Shot {
    QImage image;
    QRect badge;
};
using RowPicture = std::function<Shot(bool selected)>;

QImage pictureOf(QAbstractItemView& view, bool selected)
{
    selectionColours(view);
    view.resize(420, 80);
    view.show();
    if (selected)
        view.setCurrentIndex(view.model()->index(0, 0));
    else
        view.clearSelection();
    QCoreApplication::processEvents();
    const QRect row = view.visualRect(view.model()->index(0, 0));
    return view.viewport()->grab(row).toImage().convertToFormat(QImage::Format_RGB32);
}

Shot saleRow(bool selected)
{
    QStandardItemModel model;
    auto* item = new QStandardItem(QStringLiteral("INV-20260302-0001"));
    item->setData(QStringLiteral("Partially Refunded"), SaleRowDelegate::BadgeRole);
    item->setData(Palette::warning(), SaleRowDelegate::BadgeColorRole);
    item->setData(QStringLiteral("Ama Mensah · 2 Mar 2026, 10:00"), SaleRowDelegate::SubtitleRole);
    item->setData(QStringLiteral("₵150.00"), SaleRowDelegate::AmountRole);
    model.appendRow(item);
    QListView view;
    view.setModel(&model);
    view.setItemDelegate(new SaleRowDelegate(&view));
    return {pictureOf(view, selected), {}};
}

Shot customerRow(bool selected)
{
    QStandardItemModel model;
    auto* item = new QStandardItem(QStringLiteral("Kwame Asante"));
    item->setData(QStringLiteral("0244000000"), RecordTableModel::DetailRole);
    item->setData(QStringLiteral("Owes ₵21.60"), RecordTableModel::BadgeRole);
    item->setData(Palette::warning(), RecordTableModel::BadgeColorRole);  // as the customers' rows give it
    model.appendRow(item);
    QListView view;
    view.setModel(&model);
    view.setItemDelegate(new RecordRowDelegate(&view));
    return {pictureOf(view, selected), {}};
}

// The rows the appointment book and the purchase orders list show: their own row widgets, set by
// a WidgetRowDelegate over a RecordTableModel of the records, as the screens list them.
struct WidgetRows {
    TempStoreDir dir;
    std::unique_ptr<ModelContainer> container = ModelContainer::open(dir.path(), POSSchema::all());
    ModelContext& ctx = container->mainContext();

    template <class T> Shot picture(T* record, const WidgetRowDelegate::Make& make, bool selected)
    {
        RecordTableModel model(RecordTableModel::cells<T>([](const T&, int, int) { return QVariant(); }));
        model.setRecords(std::vector<T*>{record});
        QListView view;
        view.setModel(&model);
        new WidgetRowDelegate(&view, make);
        const QImage image = pictureOf(view, selected);
        const QModelIndex index = model.index(0, 0);
        const QRect rowRect = view.visualRect(index);
        QWidget* row = view.indexWidget(index);
        auto* badge = row ? row->findChild<StatusBadge*>() : nullptr;
        if (!badge)
            return Shot{image, {}};
        // Inside the capsule's rounded ends, where only the badge's own colours are.
        const QRect capsule(badge->mapTo(view.viewport(), QPoint(0, 0)) - rowRect.topLeft(), badge->size());
        return Shot{image, capsule.adjusted(capsule.height() / 2, 2, -capsule.height() / 2, -2)};
    }
};

Shot appointmentRow(bool selected)
{
    WidgetRows rows;
    auto* booking = rows.ctx.create<Appointment>(QDateTime(QDate(2026, 3, 2), QTime(10, 0)), qint64(30));
    booking->setServiceName(QStringLiteral("Haircut and Beard Trim"));
    booking->setCustomerName(QStringLiteral("Kwame Asante"));
    return rows.picture(booking, [booking](const QModelIndex&) -> QWidget* { return new AppointmentRow(*booking, false); }, selected);
}

// A purchase order's row: its number and supplier, and its status badge at the trailing edge.
RowPicture orderRow(const QString& status)
{
    return [status](bool selected) {
        WidgetRows rows;
        auto* supplier = rows.ctx.create<Supplier>(QStringLiteral("Accra Wholesale"), QString(), QString(), QString(), QString(), true);
        auto* order = rows.ctx.create<PurchaseOrder>(QStringLiteral("PO-0002"), supplier, supplier->name(), nullptr);
        order->setStatusRaw(status);
        return rows.picture(order, [order](const QModelIndex&) -> QWidget* {
            auto* row = new QWidget;
            auto* layout = new QHBoxLayout(row);
            layout->setContentsMargins(6, 5, 6, 5);
            layout->addWidget(new QLabel(QStringLiteral("PO-0002 · Accra Wholesale"), row), 1);
            layout->addWidget(new PurchaseOrderStatusBadge(*order, row), 0, Qt::AlignRight);
            return row;
        }, selected);
    };
}

} // namespace

TEST(BadgesOnSelectedRows, ReadAsWellAsOnAnUnselectedRow)
{
    const std::vector<std::pair<const char*, RowPicture>> rows{
        {"Partially Refunded", saleRow},
        {"Owes", customerRow},
        {"Booked", appointmentRow},
        {"Sent", orderRow(QStringLiteral("sent"))},
        {"Draft", orderRow(QStringLiteral("draft"))},
    };
    for (const auto& [name, picture] : rows) {
        const Shot plain = picture(false);
        const Shot chosen = picture(true);
        const QRect area = plain.badge.isEmpty() ? colouredArea(plain.image) : plain.badge;
        ASSERT_FALSE(area.isEmpty()) << name;
        const double unselected = badgeContrast(plain.image, area);
        const double selected = badgeContrast(chosen.image, area);
        EXPECT_GE(selected, 0.95 * unselected) << name << ": " << selected << " selected, " << unselected << " unselected";
        EXPECT_GE(selected, 1.8) << name;
    }
}
