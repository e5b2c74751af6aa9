/*
 * Checks that WheelGuard, once installed, keeps a wheel turn over an unfocused value control from
 * changing its value and lets the scroll area move the page instead, while a control that has the
 * focus still takes the wheel. Five kinds of control are laid out in a tall scrolling page. For
 * each control the wheel is turned once without focus and once after the control is given focus by
 * tab, and the value and the scroll bar are compared each time.
 */
#include "Components/WheelGuard.h"
#include "support/ScreenTestSupport.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

// Every kind of control whose value the wheel changes, in a page that scrolls; the application's
// guard is installed as the program installs it.
TEST(WheelGuard, AControlTakesTheWheelOnlyWithTheKeyboardFocusAndOtherwiseThePageScrolls)
{
    WheelGuard::install();
    QScrollArea area;
    area.setWidgetResizable(true);
    auto* page = new QWidget(&area);
    auto* column = new QVBoxLayout(page);
    auto* combo = new QComboBox(page);
    combo->addItems({QStringLiteral("Standard"), QStringLiteral("Zero Rated"), QStringLiteral("Exempt")});
    combo->setCurrentIndex(1);
    auto* count = new QSpinBox(page);
    count->setValue(5);
    auto* amount = new QDoubleSpinBox(page);
    amount->setValue(5);
    auto* day = new QDateEdit(QDate(2026, 3, 2), page);
    auto* level = new QSlider(Qt::Horizontal, page);
    level->setValue(50);
    struct Control {
        QWidget* widget;
        std::function<QString()> value;
    };
    const std::vector<Control> controls{
        {combo, [combo] { return combo->currentText(); }},
        {count, [count] { return QString::number(count->value()); }},
        {amount, [amount] { return QString::number(amount->value()); }},
        {day, [day] { return day->date().toString(Qt::ISODate); }},
        {level, [level] { return QString::number(level->value()); }},
    };
    for (const Control& c : controls) {
        column->addWidget(c.widget);
        // The 300 pixels after each control make the page far taller than the 400-pixel area, so
        // there is always more page to scroll.
        column->addSpacing(300);
    }
    area.setWidget(page);
    area.resize(300, 400);
    ScreenTest::show(area);
    area.resize(300, 400);
    QCoreApplication::processEvents();
    QScrollBar* bar = area.verticalScrollBar();
    // Showing the page gave the first control the keyboard.
    combo->clearFocus();

    for (const Control& c : controls) {
        const std::string name = c.widget->metaObject()->className();
        // StrongFocus lets a click or a Tab give the control focus, but not the wheel, so turning
        // the wheel over it cannot take the focus first.
        EXPECT_EQ(c.widget->focusPolicy(), Qt::StrongFocus) << name;
        area.ensureWidgetVisible(c.widget, 0, 100);
        QCoreApplication::processEvents();
        const QString value = c.value();
        const int before = bar->value();
        // The page must not already be at the bottom, or the check that it scrolled could not
        // pass.
        ASSERT_LT(before, bar->maximum()) << name;

        // Without the focus: the value stays and the page scrolls down.
        ScreenTest::turnWheel(c.widget, -1);
        EXPECT_EQ(c.value(), value) << name;
        EXPECT_FALSE(c.widget->hasFocus()) << name;
        EXPECT_GT(bar->value(), before) << name;

        // With it: the value changes and the page stays.
        area.ensureWidgetVisible(c.widget, 0, 100);
        c.widget->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        // The bar's position is read only after the control has been scrolled into view and
        // focused, so the check compares against the position the control had with focus.
        const int focused = bar->value();
        ScreenTest::turnWheel(c.widget, -1);
        EXPECT_NE(c.value(), value) << name;
        EXPECT_EQ(bar->value(), focused) << name;
        // The focus is cleared so that the next control starts unfocused.
        c.widget->clearFocus();
    }
}
