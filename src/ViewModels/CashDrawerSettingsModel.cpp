/*
 * Presents the cash drawer settings as choice indices and flags over AppSettings, writing each
 * change through the base section's writeField, and runs a test opening through the injected
 * OpenDrawer callback. The drawer message tracks that test: a pending note is set before the call
 * and replaced by the outcome when the callback answers. Changing whether there is a drawer, or
 * how it is connected, clears the message so an old result is not shown against a different setup.
 * Each change of the message emits changed so the view reads it again.
 */
#include "ViewModels/CashDrawerSettingsModel.h"

#include "Models/AppSettings.h"

namespace {

// One shared string for both the choice list and the comparisons, so the raw text that is written
// and the text that is read back are always the same.
const QString kReceiptPrinter = QStringLiteral("receiptPrinter");
const QString kPin5 = QStringLiteral("pin5");

} // namespace

CashDrawerSettingsModel::CashDrawerSettingsModel(ModelContext& context, AppSettings& settings, OpenDrawer openDrawer, QObject* parent)
    : SettingsSectionModel(context, settings, {}, parent), m_openDrawer(std::move(openDrawer))
{
}

const std::vector<CashDrawerSettingsModel::Choice>& CashDrawerSettingsModel::connectionChoices()
{
    // Built once, on the first call. The order fixes the indices: 0 is simulated and 1 is the
    // receipt printer, which matches connectionIndex's 1 : 0.
    static const std::vector<Choice> choices{{QStringLiteral("simulated"), QStringLiteral("No drawer connected (simulated)")},
                                             {kReceiptPrinter, QStringLiteral("Through the receipt printer")}};
    return choices;
}

const std::vector<CashDrawerSettingsModel::Choice>& CashDrawerSettingsModel::pinChoices()
{
    // Index 0 is pin 2 and index 1 is pin 5, so any stored text other than "pin5" reads as index
    // 0.
    static const std::vector<Choice> choices{{QStringLiteral("pin2"), QStringLiteral("Pin 2 (most drawers)")}, {kPin5, QStringLiteral("Pin 5")}};
    return choices;
}

QString CashDrawerSettingsModel::pinNote()
{
    return QStringLiteral("Only use this when the drawer's cable is plugged into the receipt printer (the RJ11/RJ12 \"DK\" port). An "
                          "ordinary office printer may print a few odd characters instead.");
}

bool CashDrawerSettingsModel::enabled() const { return settings().cashDrawerEnabled(); }

void CashDrawerSettingsModel::setEnabled(bool v)
{
    // An unchanged value returns early, so the test message is kept when nothing really changes.
    if (settings().cashDrawerEnabled() == v)
        return;
    // A test result taken under the old setting would no longer describe the drawer, so it is
    // dropped before the write.
    m_drawerMessage.reset();
    writeField(&AppSettings::cashDrawerEnabled, &AppSettings::setCashDrawerEnabled, v);
}

int CashDrawerSettingsModel::connectionIndex() const { return settings().cashDrawerConnectionRaw() == kReceiptPrinter ? 1 : 0; }

void CashDrawerSettingsModel::setConnectionIndex(int index)
{
    const auto& choices = connectionChoices();
    // An index outside the list, such as 2 with two choices, or the connection already stored,
    // writes nothing and keeps the message.
    if (index < 0 || index >= int(choices.size()) || settings().cashDrawerConnectionRaw() == choices[std::size_t(index)].raw)
        return;
    m_drawerMessage.reset();
    writeField(&AppSettings::cashDrawerConnectionRaw, &AppSettings::setCashDrawerConnectionRaw, choices[std::size_t(index)].raw);
}

int CashDrawerSettingsModel::pinIndex() const { return settings().cashDrawerPinRaw() == kPin5 ? 1 : 0; }

void CashDrawerSettingsModel::setPinIndex(int index)
{
    const auto& choices = pinChoices();
    if (index < 0 || index >= int(choices.size()))
        return;
    writeField(&AppSettings::cashDrawerPinRaw, &AppSettings::setCashDrawerPinRaw, choices[std::size_t(index)].raw);
}

bool CashDrawerSettingsModel::openOnCashSale() const { return settings().cashDrawerOpenOnCashSale(); }

void CashDrawerSettingsModel::setOpenOnCashSale(bool v)
{
    writeField(&AppSettings::cashDrawerOpenOnCashSale, &AppSettings::setCashDrawerOpenOnCashSale, v);
}

bool CashDrawerSettingsModel::showsPinRow() const { return settings().cashDrawerConnectionRaw() == kReceiptPrinter; }

void CashDrawerSettingsModel::testDrawer()
{
    // Without an opener there is no message either, so the view shows nothing for the test.
    if (!m_openDrawer)
        return;
    // This is emitted before the call so the view can show the pending note while the kick runs;
    // the callback's message replaces it later.
    m_drawerMessage = Message{QStringLiteral("Sending the open command…"), false};
    emit changed();
    // The model passes itself as the receiver, so the answer is only delivered while this model
    // still exists.
    m_openDrawer(this, [this](const std::optional<QString>& problem) {
        if (problem)
            m_drawerMessage = Message{*problem, true};
        else if (settings().cashDrawerConnectionRaw() == kReceiptPrinter)
            m_drawerMessage = Message{QStringLiteral("Open command sent. The drawer should have popped open."), false};
        else
            m_drawerMessage = Message{QStringLiteral("Simulated drawer \"opened\" — choose Through the receipt printer to open a real drawer."), false};
        emit changed();
    });
}
