#include "ViewModels/POSWorkspaceModel.h"

#include "Models/AppSettings.h"
#include "Models/HeldSale.h"
#include "Models/Sale.h"
#include "Persistence/ModelContext.h"
#include "Services/AppEnvironment.h"
#include "Services/CashDrawerOpening.h"
#include "Services/DeviceJob.h"
#include "Services/DeviceNotices.h"
#include "Services/PrintJobError.h"
#include "Services/PrinterDirectory.h"
#include "Services/ReceiptData.h"
#include "Services/ReceiptPrinting.h"
#include "Services/SessionStore.h"
#include "Services/StaffService.h"
#include "Utilities/Currency.h"
#include "Utilities/DateHelpers.h"
#include "Utilities/DravikError.h"
#include "ViewModels/POSViewModel.h"
#include "ViewModels/StoreWatch.h"
#include "ViewModels/ViewModelsLog.h"

#include <QPointer>
#include <algorithm>
#include <memory>

namespace {

// The drawer's kick or the receipt's print after a sale: its job, or the problem it already has.
struct SaleDeviceStep {
    QString prefix;
    std::optional<DeviceJob> job;
    std::optional<QString> problem;
    // The problem is a whole sentence of its own (a paused queue), told without the prefix.
    bool problemStandsAlone = false;

    // Runs the jobs in order, each keeping its problem. They share one answer of the printing
    // system: a print server that does not answer is waited for once.
    static void runAll(std::vector<SaleDeviceStep>& steps)
    {
        const PrinterLookups::OneAnswer oneAnswer;
        for (SaleDeviceStep& step : steps) {
            if (!step.job || step.problem)
                continue;
            try {
                (*step.job)();
            } catch (const DravikError& e) {
                // Told in the system's own words, the printer's job and the drawer's kick alike,
                // however the printing system's program failed; what it said is logged.
                step.problem = DeviceJobs::plainProblem(e, step.prefix);
                const auto* print = dynamic_cast<const PrintJobError*>(&e);
                step.problemStandsAlone = print && print->saysWhereTheJobIs();
            }
        }
    }
    // The problems, each after its step's prefix, one blank between; none when all went through.
    static std::optional<QString> problems(const std::vector<SaleDeviceStep>& steps)
    {
        QStringList problems;
        for (const SaleDeviceStep& step : steps)
            if (step.problem)
                problems << (step.problemStandsAlone ? *step.problem : step.prefix + *step.problem);
        return problems.isEmpty() ? std::nullopt : std::optional<QString>(problems.join(QLatin1Char(' ')));
    }
    // What the cashier reads once the jobs have ended: the steps' problems and one they did not
    // catch that stopped the job; none when all went through.
    static std::optional<QString> told(const std::vector<SaleDeviceStep>& steps, const std::optional<QString>& problem)
    {
        std::optional<QString> all = problems(steps);
        if (problem && problem != all)
            all = all ? *all + QLatin1Char(' ') + *problem : *problem;
        if (!all)
            return std::nullopt;
        return QStringLiteral("Sale completed. ") + *all;
    }
};

} // namespace

POSWorkspaceModel::POSWorkspaceModel(POSViewModel& viewModel, SessionStore& session, AppEnvironment* environment, QObject* parent)
    : QObject(parent), m_viewModel(viewModel), m_session(session), m_environment(environment),
      m_heldSales(new RecordTableModel(RecordTableModel::cells<HeldSale>([](const HeldSale& held, int, int role) -> QVariant {
                                           switch (role) {
                                           case Qt::DisplayRole: return held.label();
                                           case RecordTableModel::DetailRole: return heldSaleDetail(held);
                                           case HeldSaleNoteRole: return held.note();
                                           case HeldSaleAmountRole: return heldSaleAmount(held);
                                           default: return {};
                                           }
                                       }),
                                       this))
{
    m_heldSales->setComparedRoles({Qt::DisplayRole, RecordTableModel::DetailRole, HeldSaleNoteRole, HeldSaleAmountRole});
    if (!m_environment)
        return;
    m_watch = new StoreWatch(&m_environment->modelContext(), {HeldSale::entityDescriptor().name},
                             [this](const QStringList&) { refreshHeldSales(); }, this);
    // The held sale whose cart is on the till leaves the list while it is there, and comes back
    // when another cart replaces it.
    connect(&m_viewModel, &POSViewModel::recalledHeldSaleChanged, this, &POSWorkspaceModel::refreshHeldSales);
    refreshHeldSales();
}

POSWorkspaceModel::~POSWorkspaceModel() = default;

void POSWorkspaceModel::refreshHeldSales()
{
    if (!m_environment)
        return;
    try {
        std::vector<HeldSale*> held = activeHeldSales(m_environment->modelContext());
        // Its cart is on the till: offered again, it could be sold twice.
        if (const std::optional<QUuid>& onTill = m_viewModel.recalledHeldSaleID())
            std::erase_if(held, [&onTill](const HeldSale* h) { return h->id() == *onTill; });
        m_heldSales->setRecords(held);
    } catch (const StoreError& e) {
        // The list stays as it was; the next change tries again.
        qCWarning(lcViewModels) << "The held sales could not be read:" << e.message();
        return;
    }
    emit heldSalesChanged();
}

HeldSale* POSWorkspaceModel::heldSaleOnTill() const
{
    const std::optional<QUuid>& id = m_viewModel.recalledHeldSaleID();
    if (!m_environment || !id)
        return nullptr;
    try {
        return m_environment->modelContext().first<HeldSale>(FetchDescriptor<HeldSale>{}.where(QStringLiteral("id"), *id));
    } catch (const StoreError& e) {
        qCWarning(lcViewModels) << "The held sale on the till could not be read:" << e.message();
        return nullptr;
    }
}

HeldSale* POSWorkspaceModel::heldSale(const QUuid& id) const { return m_heldSales->at<HeldSale>(m_heldSales->rowOf(id)); }

bool POSWorkspaceModel::isTillOpen() const { return m_session.currentTillShift() != nullptr; }

bool POSWorkspaceModel::cartHasLines() const { return !m_viewModel.cart().lines.empty(); }

void POSWorkspaceModel::holdSale()
{
    if (!m_environment)
        return;
    try {
        m_viewModel.holdCurrentSale(*m_environment);
    } catch (const DravikError& e) {
        m_viewModel.setErrorMessage(e.message());
    }
}

bool POSWorkspaceModel::startCheckout()
{
    if (!m_environment || !m_viewModel.checkTillOpen())
        return false;
    try {
        StaffService::checkStaff(m_viewModel.cart(), !m_environment->staffService().activeStaff().empty());
    } catch (const DravikError& e) {
        m_viewModel.setErrorMessage(e.message());
        return false;
    }
    return true;
}

bool POSWorkspaceModel::completeSale(const std::vector<PaymentInput>& payments)
{
    if (!m_environment)
        return false;
    Sale* sale = nullptr;
    try {
        sale = m_viewModel.checkout(payments, *m_environment);
    } catch (const DravikError& e) {
        m_viewModel.setErrorMessage(e.message());
        return false;
    }
    const QString invoice = sale ? sale->invoiceNumber() : QString();

    // The sale stays recorded whatever the drawer or the printer do. Both are prepared here (the
    // settings, the receipt's layout); the kick and the print job, each looking its printer up
    // first, then run away from the window's thread, so a printer or a print server that does
    // not answer holds neither the window nor the next sale. Their problems are told after,
    // together, once both have ended.
    auto steps = std::make_shared<std::vector<SaleDeviceStep>>();
    const auto prepare = [&steps](const QString& prefix, const std::function<std::optional<DeviceJob>()>& make) {
        SaleDeviceStep step{prefix, {}, {}, false};
        try {
            step.job = make();
        } catch (const DravikError& e) {
            step.problem = e.message();
        }
        if (step.job || step.problem)
            steps->push_back(std::move(step));
    };
    AppSettings* settings = m_session.settings();
    if (POSViewModel::shouldOpenDrawer(settings, payments))
        prepare(QStringLiteral("The cash drawer didn't open: "), [this] { return m_environment->cashDrawer().prepareOpening(); });
    // Written by the print job, read at the end: the runner orders the two.
    auto printed = std::make_shared<bool>(false);
    std::optional<std::size_t> receiptStep;
    if (settings && settings->printReceiptAutomatically() && sale && !settings->receiptPrinterQueue().isEmpty()) {
        const QString queue = settings->receiptPrinterQueue();
        const std::size_t before = steps->size();
        prepare(QStringLiteral("The receipt didn't print: "), [&]() -> std::optional<DeviceJob> {
            // Only on the chosen printer, and only when the printing system still has it: no
            // dialog pops up in the middle of serving.
            // The queue is all it needs to print; the lookup in the job finds its name.
            std::optional<PreparedPrint> print = m_environment->receiptPrinter().preparePrint(
                m_environment->receiptData(*sale, *settings), settings->useThermalReceiptWidth(), InstalledPrinter{queue, queue}, QString());
            if (!print)
                return std::nullopt;
            return DeviceJob([lookup = m_environment->receiptPrinterLookup(settings), print = std::move(print->job), printed] {
                if (!lookup())
                    return;
                print();
                *printed = true;
            });
        });
        if (steps->size() > before)
            receiptStep = before;
    }
    if (steps->empty())
        return true;
    const auto finish = [this, steps, printed, receiptStep, invoice](const std::optional<QString>& problem) {
        if (const std::optional<QString> told = SaleDeviceStep::told(*steps, problem))
            tellDeviceProblem(invoice, *told);
        if (!receiptStep)
            return;
        using Kind = ReceiptPrintOutcome::Kind;
        const SaleDeviceStep& step = (*steps)[*receiptStep];
        ReceiptPrintOutcome outcome;
        outcome.kind = step.problem ? (step.problemStandsAlone ? Kind::queueStopped : Kind::failed) : (*printed ? Kind::sent : Kind::cancelled);
        outcome.message = step.problem.value_or(QString());
        setAutomaticPrint({invoice, outcome});
    };
    if (std::none_of(steps->begin(), steps->end(), [](const SaleDeviceStep& s) { return bool(s.job); })) {
        finish(std::nullopt);
        return true;
    }
    if (receiptStep)
        setAutomaticPrint({invoice, std::nullopt});
    // One job for both, in order: the drawer's problem first, then the printer's. Told in the
    // workspace's notice when this model has gone by then (signed out meanwhile).
    DeviceNotices& notices = m_environment->deviceNotices();
    const QPointer<POSWorkspaceModel> self(this);
    DeviceJobs::run(
        m_environment->deviceJobRunner(), &notices,
        [steps] {
            SaleDeviceStep::runAll(*steps);
            // Thrown to be logged too, in case nobody is left to tell.
            if (const auto problems = SaleDeviceStep::problems(*steps))
                throw DravikError(*problems);
        },
        [self, finish, &notices, steps, invoice](const std::optional<QString>& problem) {
            if (self)
                finish(problem);
            else if (const std::optional<QString> told = SaleDeviceStep::told(*steps, problem))
                notices.post(invoice, *told);
        });
    return true;
}

void POSWorkspaceModel::tellDeviceProblem(const QString& invoiceNumber, const QString& message)
{
    // In the notice, which leaves the keyboard where it is, also while the sale's receipt is up:
    // a modal would take the next customer's first scan, and its Return would close it unread.
    m_environment->deviceNotices().post(invoiceNumber, message);
}

void POSWorkspaceModel::setAutomaticPrint(AutomaticPrint print)
{
    m_automaticPrint = std::move(print);
    emit automaticPrintChanged();
}

bool POSWorkspaceModel::requestRecall(HeldSale* heldSale)
{
    if (!m_environment || !heldSale || !m_viewModel.checkTillOpen())
        return false;
    if (cartHasLines()) {
        m_viewModel.setPendingRecall(heldSale);
        return true;
    }
    m_viewModel.recall(heldSale, *m_environment);
    return false;
}

QString POSWorkspaceModel::replaceCartTitle() { return QStringLiteral("Replace the current cart?"); }

QString POSWorkspaceModel::replaceCartMessage() const
{
    const HeldSale* held = m_viewModel.pendingRecall();
    const QString label = held ? held->label() : QString();
    // A cart taken from a held sale is not thrown away: that sale goes back to the list as it was held.
    if (const HeldSale* current = heldSaleOnTill())
        return QStringLiteral("Recalling \"") + label + QStringLiteral("\" puts \"") + current->label()
               + QStringLiteral("\" back in Held Sales as it was held. Changes made to it here are not kept: hold the current sale first if "
                                "you want to keep them.");
    return QStringLiteral("Recalling \"") + label + QStringLiteral("\" will discard the ")
           + QString::number(m_viewModel.cart().itemCount())
           + QStringLiteral(" item(s) in the cart now. Hold the current sale first if you want to keep it.");
}

void POSWorkspaceModel::confirmRecall()
{
    HeldSale* held = m_viewModel.pendingRecall();
    if (!m_environment) {
        m_viewModel.setPendingRecall(nullptr);
        return;
    }
    m_viewModel.recall(held, *m_environment);
}

void POSWorkspaceModel::cancelRecall() { m_viewModel.setPendingRecall(nullptr); }

void POSWorkspaceModel::cancelHeldSale(HeldSale* heldSale)
{
    if (!m_environment || !heldSale)
        return;
    UnitOfWork unit(m_environment->modelContext());
    heldSale->setStatusRaw(QStringLiteral("cancelled"));
    try {
        unit.commit();
    } catch (const DravikError& e) {
        m_viewModel.setErrorMessage(e.message());
    }
}

bool POSWorkspaceModel::newSaleNeedsConfirmation() const { return cartHasLines(); }

QString POSWorkspaceModel::newSaleTitle() { return QStringLiteral("Start a new sale?"); }

QString POSWorkspaceModel::newSaleMessage() const
{
    return QStringLiteral("The ") + QString::number(m_viewModel.cart().itemCount())
           + QStringLiteral(" item(s) in the cart now will be discarded. Hold the current sale first if you want to keep it.");
}

QString POSWorkspaceModel::newSaleConfirmLabel() { return QStringLiteral("Discard and Start New Sale"); }

void POSWorkspaceModel::newSale()
{
    if (!m_environment) {
        m_viewModel.setCart(Cart());
        return;
    }
    try {
        m_viewModel.discardCart(*m_environment);
    } catch (const DravikError& e) {
        m_viewModel.setErrorMessage(e.message());
    }
}

std::vector<HeldSale*> POSWorkspaceModel::activeHeldSales(ModelContext& context)
{
    FetchDescriptor<HeldSale> d;
    d.where(QStringLiteral("statusRaw"), QStringLiteral("active")).sortedBy(SortField::desc(QStringLiteral("heldAt")));
    return context.fetch<HeldSale>(d);
}

bool POSWorkspaceModel::isActive(const HeldSale& heldSale) { return heldSale.statusRaw() == QLatin1String("active"); }

QString POSWorkspaceModel::heldSaleDetail(const HeldSale& heldSale)
{
    return QString::number(heldSale.items().size()) + QStringLiteral(" item(s) · ") + DateHelpers::abbreviatedDateTime(heldSale.heldAt());
}

QString POSWorkspaceModel::heldSaleAmount(const HeldSale& heldSale) { return Currency::format(heldSale.subtotal(), QStringLiteral("₵")); }

QString POSWorkspaceModel::headsUpTitle() { return QStringLiteral("Heads up"); }
