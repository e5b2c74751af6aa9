#pragma once

#include "Services/PaymentInput.h"
#include "Services/ReceiptPrinting.h"
#include "ViewModels/RecordTableModel.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>
#include <vector>

class AppEnvironment;
class HeldSale;
class ModelContext;
class POSViewModel;
class SessionStore;
class StoreWatch;

// The point-of-sale workspace's rules beside the view model's: holding, the staff check before
// payment, completing a sale with the drawer and the automatic receipt print, recalling and
// cancelling held sales, and starting a new sale. Every failure goes into the view model's
// message, which the workspace shows in its "Heads up" alert, except a drawer's or printer's that
// comes after the sale: that one is posted to the environment's device notices. It also lists the active held sales as the store changes, for the Held Sales
// button and sheet. Without an environment the actions that need services do nothing and no sale
// is held.
class POSWorkspaceModel : public QObject {
    Q_OBJECT
public:
    POSWorkspaceModel(POSViewModel& viewModel, SessionStore& session, AppEnvironment* environment, QObject* parent = nullptr);
    ~POSWorkspaceModel() override;

    POSViewModel& viewModel() const { return m_viewModel; }
    bool isTillOpen() const;
    bool cartHasLines() const;

    void holdSale();
    // The checks of Pay (an open till shift, the staff on service lines); true when the payment
    // sheet may open, else the message says why.
    bool startCheckout();
    // Records the sale, then opens the drawer and prints as the settings say, both through the
    // environment's device runner, so the cashier goes on while a printer answers; a failure of
    // either is reported after "Sale completed. " when they have ended (a paused queue in its own
    // words, a printing system's failure in plain words with its program's own logged) as a device
    // notice under the sale's number, which takes no keyboard, also while its receipt is up. False
    // when the sale was refused (its message is set and nothing changed).
    bool completeSale(const std::vector<PaymentInput>& payments);
    // The automatic print of the last completed sale's receipt, for its receipt screen: the
    // sale's invoice number and what came of the print, none while it is under way. Empty
    // before a sale printed automatically; a queue the printing system no longer has prints
    // nothing and reads as cancelled.
    struct AutomaticPrint {
        QString invoiceNumber;
        std::optional<ReceiptPrintOutcome> outcome;
    };
    const AutomaticPrint& automaticPrint() const { return m_automaticPrint; }

    // Recall from the held-sales sheet: true when the cart has lines, so the held sale waits in
    // pendingRecall for the confirmation; otherwise it is recalled now. Without an open till
    // shift nothing is recalled and the message says so.
    bool requestRecall(HeldSale* heldSale);
    static QString replaceCartTitle();
    // The confirmation's message for the held sale waiting in pendingRecall: the items of a cart
    // rung up afresh are discarded, a cart taken from a held sale puts that one back in the list.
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
    // Empties the cart; a cart taken from a held sale ends it ("recalled") in the store first. A
    // failed save is shown and the cart stays.
    void newSale();

    // The active held sales, newest first, but for the one whose cart is on the till, one row
    // each: the label, DetailRole heldSaleDetail, and the roles below. Rows change in place, so a
    // sheet's buttons stay where they are.
    enum HeldSaleRole { HeldSaleNoteRole = RecordTableModel::FirstScreenRole, HeldSaleAmountRole };
    RecordTableModel& heldSales() const { return *m_heldSales; }
    int heldSaleCount() const { return m_heldSales->rowCount(); }
    // None when it is no longer held.
    HeldSale* heldSale(const QUuid& id) const;
    // The held sale whose cart is on the till, as the store has it; none for a cart rung up afresh.
    HeldSale* heldSaleOnTill() const;
    // Reads them now, not on the next turn of the event loop (a sheet opening right after a hold).
    void refreshHeldSales();

    // Active held sales, newest first. Throws StoreError.
    static std::vector<HeldSale*> activeHeldSales(ModelContext& context);
    static bool isActive(const HeldSale& heldSale);
    // "3 item(s) · Mar 2, 2026, 9:30 AM"
    static QString heldSaleDetail(const HeldSale& heldSale);
    // The held lines after their discounts, always with the cedi sign.
    static QString heldSaleAmount(const HeldSale& heldSale);

    static QString headsUpTitle();

signals:
    // The held sales listed changed (their number included).
    void heldSalesChanged();
    void automaticPrintChanged();

private:
    void setAutomaticPrint(AutomaticPrint print);
    void tellDeviceProblem(const QString& invoiceNumber, const QString& message);

    POSViewModel& m_viewModel;
    SessionStore& m_session;
    AppEnvironment* m_environment;
    RecordTableModel* m_heldSales;
    StoreWatch* m_watch = nullptr;
    AutomaticPrint m_automaticPrint;
};
