/*
 * Checks that AppStyle draws a focus ring in the palette's highlight colour. Each widget is
 * grabbed as drawn, and the pixels near its top and bottom edges that match that colour are
 * counted for a focused button, an unfocused button and a focused check box.
 */
#include "Components/AppStyle.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Pixels of the accent colour along a widget's edge, as drawn.
int accentPixelsOnEdge(QWidget& w)
{
    const QImage image = w.grab().toImage();
    const QColor accent = w.palette().color(QPalette::Active, QPalette::Highlight);
    int count = 0;
    for (int x = 0; x < image.width(); ++x)
        for (int y : {1, image.height() - 2}) {
            const QColor c = image.pixelColor(x, y);
            // A pixel counts when each channel is within 40 of the accent, so slightly blended
            // edge pixels still match.
            if (qAbs(c.red() - accent.red()) < 40 && qAbs(c.green() - accent.green()) < 40 && qAbs(c.blue() - accent.blue()) < 40)
                ++count;
        }
    return count;
}

} // namespace

TEST(AppStyle, TheFocusedButtonIsVisiblyFocused)
{
    AppStyle style;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new QPushButton(QStringLiteral("Cancel"), &window);
    auto* second = new QPushButton(QStringLiteral("Apply"), &window);
    auto* box = new QCheckBox(QStringLiteral("Active"), &window);
    for (QWidget* w : std::initializer_list<QWidget*>{first, second, box}) {
        w->setStyle(&style);
        w->setMinimumSize(120, 32);
        layout->addWidget(w);
    }
    window.show();
    // The ring is matched against the Active highlight, so the window is activated first; the
    // wait's result is ignored.
    QApplication::setActiveWindow(&window);
    (void)QTest::qWaitForWindowActive(&window);

    first->setFocus(Qt::TabFocusReason);
    const int focusedRing = accentPixelsOnEdge(*first);
    const int unfocusedRing = accentPixelsOnEdge(*second);
    // More than one width's worth means the accent runs along both scanned rows, not just one.
    EXPECT_GT(focusedRing, first->width()) << "a ring in the accent colour runs along the focused button";
    EXPECT_LT(unfocusedRing, second->width() / 4) << "the other button has none";

    box->setFocus(Qt::TabFocusReason);
    EXPECT_GT(accentPixelsOnEdge(*box), 0) << "a focused check box shows it too";
}
