/*
 * Keeps the callbacks that other parts install for sale and backup actions, plus a few shared view
 * settings. Installing a callback always signals, sale ones through saleCallbacksChanged and
 * backup ones through backupCallbacksChanged; the value setters signal only when the value
 * changes.
 */
#include "Utilities/POSActionBus.h"

POSActionBus::POSActionBus(QObject* parent) : QObject(parent) {}

// A callback cannot be compared, so installing one always signals.
void POSActionBus::setNewSale(Callback c)
{
    m_newSale = std::move(c);
    emit saleCallbacksChanged();
}

void POSActionBus::setFindProduct(Callback c)
{
    m_findProduct = std::move(c);
    emit saleCallbacksChanged();
}

void POSActionBus::setCompleteSale(Callback c)
{
    m_completeSale = std::move(c);
    emit saleCallbacksChanged();
}

void POSActionBus::setHoldSale(Callback c)
{
    m_holdSale = std::move(c);
    emit saleCallbacksChanged();
}

void POSActionBus::setPrintReceipt(Callback c)
{
    m_printReceipt = std::move(c);
    emit saleCallbacksChanged();
}

void POSActionBus::setRecallSale(Callback c)
{
    m_recallSale = std::move(c);
    emit saleCallbacksChanged();
}

void POSActionBus::setBackUpNow(Callback c)
{
    m_backUpNow = std::move(c);
    emit backupCallbacksChanged();
}

void POSActionBus::setRestoreFromBackup(Callback c)
{
    m_restoreFromBackup = std::move(c);
    emit backupCallbacksChanged();
}

void POSActionBus::setIsPOSWorkspaceActive(bool active)
{
    // Setting the same value again emits nothing, so a listener that writes it back causes no
    // second signal.
    if (m_isPOSWorkspaceActive == active)
        return;
    m_isPOSWorkspaceActive = active;
    emit isPOSWorkspaceActiveChanged(active);
}

void POSActionBus::setShowNewMarketSheet(bool show)
{
    if (m_showNewMarketSheet == show)
        return;
    m_showNewMarketSheet = show;
    emit showNewMarketSheetChanged(show);
}

void POSActionBus::setRequestedSection(std::optional<AppSection> section)
{
    // Optional comparison: two empty values are equal, so clearing a request already cleared emits
    // nothing.
    if (m_requestedSection == section)
        return;
    m_requestedSection = section;
    emit requestedSectionChanged();
}
