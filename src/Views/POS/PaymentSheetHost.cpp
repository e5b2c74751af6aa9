/*
 * Puts the payment sheet's model and view in a modal dialog of fixed width and relays between them
 * and the host model. The host model's inputs feed the sheet model, and the sheet's points
 * requests and entered payments come back here. When the host model answers a redemption or a
 * hand-over with an approval request, an approval sheet opens and deletes itself when closed; a
 * hand-over with no request emits paymentsEntered. Cancel, and Escape through QDialog's reject,
 * drop any redemption before closing. Each forwardScans call makes a new scan forwarding, which
 * takes the key clock whether it was given before or after.
 */
#include "Views/POS/PaymentSheetHost.h"

#include "Components/ApprovalSheet.h"
#include "Components/ScanForwarding.h"
#include "Components/SheetFit.h"
#include "ViewModels/PaymentSheetHostModel.h"
#include "ViewModels/PaymentSheetModel.h"
#include "Views/POS/PaymentSheetView.h"

#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

PaymentSheetHost::PaymentSheetHost(AppEnvironment& environment, SessionStore& session, POSViewModel& viewModel, QWidget* parent)
    : QDialog(parent), m_environment(environment), m_host(new PaymentSheetHostModel(&environment, session, viewModel, this))
{
    setObjectName(QStringLiteral("paymentSheetHost"));
    setWindowTitle(QStringLiteral("Payment"));
    setModal(true);
    setFixedWidth(520);
    // Complete Sale stays put when another mode or a message shows less above it.
    (new SheetFit(this))->setKeepsHeight(true);
    // The sheet starts from the host model's current inputs; the inputsChanged connection below
    // keeps them current, which is how the sheet follows the total.
    m_sheet = new PaymentSheetModel(m_host->inputs(), this);
    m_view = new PaymentSheetView(*m_sheet, environment, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_view);

    connect(m_host, &PaymentSheetHostModel::inputsChanged, this, [this] { m_sheet->setInputs(m_host->inputs()); });
    connect(m_sheet, &PaymentSheetModel::redeemPointsRequested, this, &PaymentSheetHost::redeem);
    connect(m_sheet, &PaymentSheetModel::paymentsEntered, this, &PaymentSheetHost::handOver);
    connect(m_view->cancelButton(), &QPushButton::clicked, this, &PaymentSheetHost::reject);
    // The keyboard starts in the field of the sheet's starting mode.
    m_view->focusMode();
}

void PaymentSheetHost::redeem(qint64 points)
{
    std::optional<ApprovalRequest> request = m_host->redeem(points);
    if (!request)
        return;
    // An empty result opens nothing more here.
    auto* approval = new ApprovalSheet(*request, &m_environment, this);
    approval->setAttribute(Qt::WA_DeleteOnClose);
    // open() shows the sheet window-modal and returns at once, so the answer arrives after this
    // method has ended.
    approval->open();
}

void PaymentSheetHost::handOver(const std::vector<PaymentInput>& payments)
{
    // Approved, the same payments go round again once the approval sheet has closed: another
    // approval may still be missing (a changed price after a discount).
    std::optional<ApprovalRequest> request = m_host->approvalBeforePayment(
        [this, payments] { QTimer::singleShot(0, this, [this, payments] { handOver(payments); }); });
    if (!request) {
        // Nothing is missing, so the payments go out unchanged for the workspace to record.
        emit paymentsEntered(payments);
        return;
    }
    auto* approval = new ApprovalSheet(*request, &m_environment, this);
    approval->setAttribute(Qt::WA_DeleteOnClose);
    approval->open();
}

void PaymentSheetHost::reject()
{
    // A redemption never outlives the sheet it was made on.
    m_host->dropRedemption();
    QDialog::reject();
}

void PaymentSheetHost::forwardScans(ScanForwarding::Scanned scanned)
{
    // A second call replaces the first forwarding; on the first call the pointer is null and
    // delete does nothing.
    delete m_forwarding;
    m_forwarding = new ScanForwarding(this, std::move(scanned));
    // With no clock given, the forwarding keeps its own.
    if (m_keyClock)
        m_forwarding->setKeyClock(m_keyClock);
}

void PaymentSheetHost::setKeyClock(ScanBurstDetector::Clock clock)
{
    m_keyClock = std::move(clock);
    // A clock given before any forwarding exists is kept for the one that forwardScans makes.
    if (m_forwarding)
        m_forwarding->setKeyClock(m_keyClock);
}
