#include "Views/POS/PaymentSheetHost.h"

#include "Components/ApprovalSheet.h"
#include "Components/SheetFit.h"
#include "ViewModels/PaymentSheetHostModel.h"
#include "ViewModels/PaymentSheetModel.h"
#include "Views/POS/PaymentSheetView.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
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
    m_sheet = new PaymentSheetModel(m_host->inputs(), this);
    m_view = new PaymentSheetView(*m_sheet, environment, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_view);

    connect(m_host, &PaymentSheetHostModel::inputsChanged, this, [this] { m_sheet->setInputs(m_host->inputs()); });
    connect(m_sheet, &PaymentSheetModel::redeemPointsRequested, this, &PaymentSheetHost::redeem);
    connect(m_sheet, &PaymentSheetModel::paymentsEntered, this, &PaymentSheetHost::handOver);
    connect(m_view->cancelButton(), &QPushButton::clicked, this, &PaymentSheetHost::reject);
    m_view->focusMode();
}

void PaymentSheetHost::redeem(qint64 points)
{
    std::optional<ApprovalRequest> request = m_host->redeem(points);
    if (!request)
        return;
    auto* approval = new ApprovalSheet(*request, &m_environment, this);
    approval->setAttribute(Qt::WA_DeleteOnClose);
    approval->open();
}

void PaymentSheetHost::handOver(const std::vector<PaymentInput>& payments)
{
    // Approved, the same payments go round again once the approval sheet has closed: another
    // approval may still be missing (a changed price after a discount).
    std::optional<ApprovalRequest> request = m_host->approvalBeforePayment(
        [this, payments] { QTimer::singleShot(0, this, [this, payments] { handOver(payments); }); });
    if (!request) {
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

void PaymentSheetHost::forwardScans(std::function<void(const QString& code)> scanned)
{
    m_scanned = std::move(scanned);
    m_burst.reset();
    // The split rows come and go with their fields: the keys are watched on their way to any of them.
    qApp->installEventFilter(this);
}

void PaymentSheetHost::setKeyClock(ScanBurstDetector::Clock clock) { m_burst.setClock(std::move(clock)); }

bool PaymentSheetHost::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_scanned || event->type() != QEvent::KeyPress || !isVisible())
        return QDialog::eventFilter(watched, event);
    // Each key once, where it is delivered: the sheet's control with the keyboard, else the sheet.
    // Keys for a sheet over this one (an approval, an alert) are its own.
    QWidget* target = focusWidget() ? focusWidget() : this;
    if (watched != target)
        return QDialog::eventFilter(watched, event);
    const std::optional<QString> code = m_burst.feed(*static_cast<QKeyEvent*>(event));
    if (m_burst.startedRun())
        rememberTypedOver(watched);
    if (!code)
        return QDialog::eventFilter(watched, event);
    putBackTypedOver();
    m_scanned(*code);
    return true;
}

void PaymentSheetHost::rememberTypedOver(QObject* target)
{
    m_typedOver = {};
    if (auto* field = qobject_cast<QLineEdit*>(target)) {
        m_typedOver.field = field;
        m_typedOver.text = field->text();
        m_typedOver.cursor = field->cursorPosition();
        m_typedOver.selectionStart = field->selectionStart();
        m_typedOver.selectionLength = int(field->selectedText().size());
    } else if (auto* picker = qobject_cast<QComboBox*>(target)) {
        // A letter typed on a picker chooses the entry it begins.
        m_typedOver.picker = picker;
        m_typedOver.pickerIndex = picker->currentIndex();
    }
}

void PaymentSheetHost::putBackTypedOver()
{
    if (QLineEdit* field = m_typedOver.field) {
        if (field->text() != m_typedOver.text) {
            // As an edit of the cashier's, so the sheet reads the field back as well.
            field->selectAll();
            field->insert(m_typedOver.text);
        }
        if (m_typedOver.selectionStart >= 0 && m_typedOver.selectionLength > 0)
            field->setSelection(m_typedOver.selectionStart, m_typedOver.selectionLength);
        else
            field->setCursorPosition(m_typedOver.cursor);
    }
    if (QComboBox* picker = m_typedOver.picker; picker && picker->currentIndex() != m_typedOver.pickerIndex) {
        picker->setCurrentIndex(m_typedOver.pickerIndex);
        emit picker->activated(m_typedOver.pickerIndex);
    }
    m_typedOver = {};
}
