/*
 * Builds the settings box that lists the model's stores, one row each, and rebuilds those rows
 * from scratch in refresh. refresh runs once in the constructor, again each time the box is shown,
 * and again whenever the model emits rowsChanged. Clicks go straight to StoresSettingsModel:
 * newStore from the button, switchTo from each row's switch button. The rows layout sits above the
 * button and caption, so rebuilt rows always land at the top of the column.
 */
#include "Views/Stores/StoresSettingsSection.h"

#include "Components/MnemonicText.h"
#include "Components/SymbolIcons.h"
#include "Utilities/Palette.h"
#include "ViewModels/StoresSettingsModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

StoresSettingsSection::StoresSettingsSection(AppEnvironment& environment, QWidget* parent)
    : QGroupBox(QStringLiteral("Stores"), parent), m_model(new StoresSettingsModel(environment, this)), m_rows(new QVBoxLayout)
{
    setObjectName(QStringLiteral("storesSettingsSection"));
    auto* column = new QVBoxLayout(this);
    // 12 pixels on every side.
    column->setContentsMargins(4 + 8, 4 + 8, 4 + 8, 4 + 8);
    column->setSpacing(10);
    // No margins of its own, so the rows line up with the button and caption in the outer column.
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(10);
    column->addLayout(m_rows);

    auto* newStore = new QPushButton(SymbolIcons::icon(QStringLiteral("plus")), QStringLiteral("New Store…"), this);
    newStore->setObjectName(QStringLiteral("settingsNewStoreButton"));
    // A focused button is not made the dialog's default, so Return does not start a new store.
    newStore->setAutoDefault(false);
    newStore->setMinimumHeight(34);
    column->addWidget(newStore, 0, Qt::AlignLeft);
    // The view never adds a row itself; a new store shows up only through the model's rowsChanged
    // signal.
    connect(newStore, &QPushButton::clicked, m_model, &StoresSettingsModel::newStore);
    // A store made from the new-store sheet is listed as soon as it is made.
    connect(m_model, &StoresSettingsModel::rowsChanged, this, &StoresSettingsSection::refresh);

    auto* caption = new QLabel(StoresSettingsModel::kCaption, this);
    caption->setObjectName(QStringLiteral("storesCaption"));
    caption->setWordWrap(true);
    caption->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(caption);
    refresh();
}

void StoresSettingsSection::showEvent(QShowEvent* event)
{
    QGroupBox::showEvent(event);
    // Picks up stores added or switched while the box was hidden.
    refresh();
}

void StoresSettingsSection::refresh()
{
    // takeAt(0) until it returns null empties the layout, however many rows it held.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Gone from the section at once; freed once any click on it has returned.
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        // This frees only the layout item; the widget was handed to deleteLater above.
        delete item;
    }
    // One row per model row, in the model's order.
    for (const StoresSettingsModel::Row& row : m_model->rows()) {
        auto* line = new QWidget(this);
        // The market's id makes each row's object name distinct, even when two stores share a
        // name.
        line->setObjectName(QStringLiteral("storeRow_") + MarketInfo::idText(row.market.id));
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        // The open store gets the accent colour and a check mark; every other store uses the
        // window text colour and a building icon.
        const QColor colour = row.isOpen ? Palette::accent() : palette().color(QPalette::WindowText);
        auto* icon = new QLabel(line);
        icon->setPixmap(SymbolIcons::pixmap(row.isOpen ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("building.2"), 16, colour,
                                            devicePixelRatioF()));
        auto* name = new QLabel(row.market.name, line);
        name->setObjectName(QStringLiteral("storeName"));
        // Shown as typed.
        name->setTextFormat(Qt::PlainText);
        if (row.isOpen)
            name->setStyleSheet(Palette::textStyle(Palette::accent()));
        h->addWidget(icon);
        h->addWidget(name);
        h->addStretch(1);
        if (row.isOpen) {
            auto* open = new QLabel(QStringLiteral("Open now"), line);
            open->setObjectName(QStringLiteral("openNowLabel"));
            open->setForegroundRole(QPalette::PlaceholderText);
            h->addWidget(open);
        } else {
            auto* switchButton = new QPushButton(MnemonicText::literal(QStringLiteral("Switch & Relaunch")), line);
            switchButton->setObjectName(QStringLiteral("switchStoreButton"));
            switchButton->setAutoDefault(false);
            // The lambda holds its own copy of row.market, so the button still names its store
            // after the model's rows change. Using m_model as the context drops the connection if
            // the model is destroyed.
            connect(switchButton, &QPushButton::clicked, m_model, [this, market = row.market] { m_model->switchTo(market); });
            h->addWidget(switchButton);
        }
        m_rows->addWidget(line);
    }
}
