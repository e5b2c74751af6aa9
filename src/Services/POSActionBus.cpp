/*
 * Stores the menu command callbacks and a few shared flags. Each setter keeps the value and emits
 * a change signal: the sale callbacks through saleCallbacksChanged, the two backup callbacks
 * through backupCallbacksChanged. The flags and the requested section signal only when the value
 * differs.
 */
#include "Services/POSActionBus.h"

POSActionBus::POSActionBus(QObject* parent) : QObject(parent) {}

// A callback cannot be compared, so installing one always signals.
void POSActionBus::install(Callback& slot, Callback c, void (POSActionBus::*changed)())
{
    // Moving the new callback in replaces any earlier one; the member pointer picks which of the
    // two callback signals fires.
    slot = std::move(c);
    emit(this->*changed)();
}

void POSActionBus::setNewSale(Callback c) { install(m_newSale, std::move(c), &POSActionBus::saleCallbacksChanged); }

void POSActionBus::setFindProduct(Callback c) { install(m_findProduct, std::move(c), &POSActionBus::saleCallbacksChanged); }

void POSActionBus::setCompleteSale(Callback c) { install(m_completeSale, std::move(c), &POSActionBus::saleCallbacksChanged); }

void POSActionBus::setHoldSale(Callback c) { install(m_holdSale, std::move(c), &POSActionBus::saleCallbacksChanged); }

void POSActionBus::setPrintReceipt(Callback c) { install(m_printReceipt, std::move(c), &POSActionBus::saleCallbacksChanged); }

void POSActionBus::setRecallSale(Callback c) { install(m_recallSale, std::move(c), &POSActionBus::saleCallbacksChanged); }

void POSActionBus::setSaleDiscount(Callback c) { install(m_saleDiscount, std::move(c), &POSActionBus::saleCallbacksChanged); }

// The backup callbacks report through their own signal, not the sale one.
void POSActionBus::setBackUpNow(Callback c) { install(m_backUpNow, std::move(c), &POSActionBus::backupCallbacksChanged); }

void POSActionBus::setRestoreFromBackup(Callback c) { install(m_restoreFromBackup, std::move(c), &POSActionBus::backupCallbacksChanged); }

void POSActionBus::setIsPOSWorkspaceActive(bool active)
{
    // An equal value returns early, so setting the same flag twice emits only once.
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
    // The optional compares presence and value alike, so clearing an already empty request emits
    // nothing.
    if (m_requestedSection == section)
        return;
    m_requestedSection = section;
    emit requestedSectionChanged();
}
