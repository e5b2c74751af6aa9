#pragma once

#include "Services/AppSection.h"

#include <QObject>
#include <functional>
#include <optional>

// Carries the menu commands to the screens that serve them: the point-of-sale workspace's six
// sale callbacks, the root view's backup callbacks, the new-store sheet flag and a section
// another screen asks the navigation to show, and the news that a store was added. The flags and requestedSection signal only on a
// real change; installing a callback always signals.
class POSActionBus : public QObject {
    Q_OBJECT
public:
    using Callback = std::function<void()>;

    explicit POSActionBus(QObject* parent = nullptr);

    const Callback& newSale() const { return m_newSale; }
    const Callback& findProduct() const { return m_findProduct; }
    const Callback& completeSale() const { return m_completeSale; }
    const Callback& holdSale() const { return m_holdSale; }
    const Callback& printReceipt() const { return m_printReceipt; }
    const Callback& recallSale() const { return m_recallSale; }
    // Puts the keyboard in the workspace's sale discount field.
    const Callback& saleDiscount() const { return m_saleDiscount; }
    const Callback& backUpNow() const { return m_backUpNow; }
    const Callback& restoreFromBackup() const { return m_restoreFromBackup; }

    void setNewSale(Callback c);
    void setFindProduct(Callback c);
    void setCompleteSale(Callback c);
    void setHoldSale(Callback c);
    void setPrintReceipt(Callback c);
    void setRecallSale(Callback c);
    void setSaleDiscount(Callback c);
    void setBackUpNow(Callback c);
    void setRestoreFromBackup(Callback c);

    bool isPOSWorkspaceActive() const { return m_isPOSWorkspaceActive; }
    void setIsPOSWorkspaceActive(bool active);
    bool showNewMarketSheet() const { return m_showNewMarketSheet; }
    void setShowNewMarketSheet(bool show);
    std::optional<AppSection> requestedSection() const { return m_requestedSection; }
    void setRequestedSection(std::optional<AppSection> section);
    // A store was added to this computer's registry, which tells nobody itself: lists of the
    // stores read it again.
    void announceStoresChanged() { emit storesChanged(); }

    // Runs a callback when one is installed; a missing one does nothing.
    static void run(const Callback& c)
    {
        if (c)
            c();
    }

signals:
    void saleCallbacksChanged();
    void backupCallbacksChanged();
    void isPOSWorkspaceActiveChanged(bool active);
    void showNewMarketSheetChanged(bool show);
    void requestedSectionChanged();
    void storesChanged();

private:
    void install(Callback& slot, Callback c, void (POSActionBus::*changed)());

    Callback m_newSale;
    Callback m_findProduct;
    Callback m_completeSale;
    Callback m_holdSale;
    Callback m_printReceipt;
    Callback m_recallSale;
    Callback m_saleDiscount;
    bool m_isPOSWorkspaceActive = false;
    bool m_showNewMarketSheet = false;
    std::optional<AppSection> m_requestedSection;
    Callback m_backUpNow;
    Callback m_restoreFromBackup;
};
