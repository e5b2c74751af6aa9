#pragma once

#include "Persistence/FetchDescriptor.h"
#include "Services/PaymentInput.h"

#include <QString>
#include <QStringList>
#include <vector>

class AppEnvironment;
class HeldSale;
class POSViewModel;
class SessionStore;

// The point-of-sale workspace's rules beside the view model's: holding, the staff check before
// payment, completing a sale with the drawer and the automatic receipt print, recalling and
// cancelling held sales, and starting a new sale. Every failure goes into the view model's
// message, which the workspace shows in its "Heads up" alert. Without an environment the actions
// that need services do nothing.
class POSWorkspaceModel {
public:
    POSWorkspaceModel(POSViewModel& viewModel, SessionStore& session, AppEnvironment* environment);

    POSViewModel& viewModel() const { return m_viewModel; }
    bool isTillOpen() const;
    bool cartHasLines() const;

    void holdSale();
    // The staff check of Pay; true when the payment sheet may open.
    bool startCheckout();
    // Records the sale, then opens the drawer and prints as the settings say, both through the
    // environment's task runner, so the cashier goes on while a printer answers; a failure of
    // either is reported after "Sale completed. " when they have ended. False when the sale was
    // refused (its message is set and nothing changed).
    bool completeSale(const std::vector<PaymentInput>& payments);

    // Recall from the held-sales sheet: true when the cart has lines, so the held sale waits in
    // pendingRecall for the confirmation; otherwise it is recalled now.
    bool requestRecall(HeldSale* heldSale);
    static QString replaceCartTitle();
    // The confirmation's message for the held sale waiting in pendingRecall.
    QString replaceCartMessage() const;
    void confirmRecall();
    void cancelRecall();
    // Marks a held sale cancelled and saves; a failed save is shown and taken back.
    void cancelHeldSale(HeldSale* heldSale);

    // New Sale asks first when the cart has lines, so a stray Ctrl+N loses nothing.
    bool newSaleNeedsConfirmation() const;
    static QString newSaleTitle();
    QString newSaleMessage() const;
    static QString newSaleConfirmLabel();
    // Empties the cart.
    void newSale();

    // Active held sales, newest first.
    static FetchDescriptor<HeldSale> activeHeldSales();
    static bool isActive(const HeldSale& heldSale);
    // "3 item(s) · Mar 2, 2026, 9:30 AM"
    static QString heldSaleDetail(const HeldSale& heldSale);
    // The held lines after their discounts, always with the cedi sign.
    static QString heldSaleAmount(const HeldSale& heldSale);

    static QString headsUpTitle();

private:
    POSViewModel& m_viewModel;
    SessionStore& m_session;
    AppEnvironment* m_environment;
};
