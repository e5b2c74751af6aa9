#pragma once

#include "Models/AppSettings.h"
#include "Services/POSActionBus.h"
#include "Services/TaxSetup.h"
#include "Views/Products/ProductsScreenFixture.h"
#include "support/FakeOutsideEffects.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

// The products screens' store and scripted platform, with the settings record, the action bus
// and fake printers and cash drawer, for the settings screen.
struct SettingsScreenFixture : ProductsScreenFixture {
    POSActionBus bus;
    FakePrinterDirectory printers;
    FakeCashDrawer drawer;
    AppSettings* settings = nullptr;

    explicit SettingsScreenFixture(bool withSettings = true)
    {
        env.setActionBus(&bus);
        env.setPrinterDirectory(&printers);
        env.setCashDrawer(&drawer);
        if (withSettings) {
            settings = ctx.create<AppSettings>();
            // A new store gets its default taxes as its settings are made.
            TaxSetup::ensure(ctx, settings);
            ctx.save();
            session.setSettings(settings);
        }
    }
};

inline void settingsClick(QAbstractButton* button)
{
    ASSERT_NE(button, nullptr);
    const QPoint at = qobject_cast<QCheckBox*>(button) ? QPoint(8, button->height() / 2) : button->rect().center();
    QTest::mouseClick(button, Qt::LeftButton, {}, at);
}

// Chooses a picker's entry as a person would.
inline void settingsChoose(QComboBox* box, const QString& text)
{
    ASSERT_NE(box, nullptr);
    const int index = box->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    box->setCurrentIndex(index);
    emit box->activated(index);
}
