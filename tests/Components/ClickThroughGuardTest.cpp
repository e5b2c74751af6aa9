#include "Components/ClickThroughGuard.h"
#include "support/ScreenTestSupport.h"
#include "support/WindowPointer.h"

#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

// How a pop-up closed decides what a click that comes at once after gets: after a click on its
// entry, the click is the rest of a double-click and reaches nothing it uncovered; after a key
// closed it, the click is the person's next one and goes through.
struct PopUpClosing {
    const char* name;
    std::function<void(WindowPointer&, QPushButton& entry, QLineEdit& search)> close;
    int clicksBeneath;
};

void PrintTo(const PopUpClosing& c, std::ostream* os) { *os << c.name; }

struct ClickThroughGuardTest : ::testing::TestWithParam<PopUpClosing> {};

TEST_P(ClickThroughGuardTest, AClickAtOnceAfterAPopUpClosedReachesBeneathOnlyWhenNoClickClosedIt)
{
    ClickThroughGuard::install();
    QWidget window;
    auto* beneath = new QPushButton(QStringLiteral("Beneath"), &window);
    beneath->setGeometry(100, 100, 120, 40);
    // The window's field has the keyboard, as the till's scan field does.
    auto* field = new QLineEdit(&window);
    field->setGeometry(10, 10, 120, 24);
    ScreenTest::show(window);
    field->setFocus();
    QSignalSpy clicks(beneath, &QPushButton::clicked);

    QFrame popup(&window, Qt::Popup);
    auto* column = new QVBoxLayout(&popup);
    auto* search = new QLineEdit(&popup);
    auto* entry = new QPushButton(QStringLiteral("Entry"), &popup);
    column->addWidget(search);
    column->addWidget(entry);
    QObject::connect(entry, &QPushButton::clicked, &popup, &QWidget::hide);
    QObject::connect(search, &QLineEdit::returnPressed, &popup, &QWidget::hide);
    popup.adjustSize();
    popup.show();
    // Its entry over the button.
    const QPoint spot = beneath->mapToGlobal(beneath->rect().center());
    popup.move(popup.pos() + spot - entry->mapToGlobal(entry->rect().center()));
    QCoreApplication::processEvents();

    WindowPointer pointer(window);
    GetParam().close(pointer, *entry, *search);
    ASSERT_FALSE(popup.isVisible());
    pointer.clickAtOnce(spot);
    EXPECT_EQ(clicks.count(), GetParam().clicksBeneath);
    EXPECT_EQ(QApplication::focusWidget(), GetParam().clicksBeneath > 0 ? static_cast<QWidget*>(beneath) : field)
        << "the keyboard goes only with a click that reaches the button";
}

INSTANTIATE_TEST_SUITE_P(
    HowItClosed, ClickThroughGuardTest,
    ::testing::Values(
        PopUpClosing{"AClickOnItsEntry",
                     [](WindowPointer& pointer, QPushButton& entry, QLineEdit&) { pointer.doubleClick(entry.mapToGlobal(entry.rect().center())); },
                     0},
        PopUpClosing{"ReturnInItsSearchAfterAClickIntoIt",
                     [](WindowPointer& pointer, QPushButton&, QLineEdit& search) {
                         pointer.clickAtOnce(search.mapToGlobal(search.rect().center()));
                         QTest::keyClick(&search, Qt::Key_Return);
                     },
                     1}),
    [](const ::testing::TestParamInfo<PopUpClosing>& info) { return std::string(info.param.name); });
