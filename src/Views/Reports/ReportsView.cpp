/*
 * Builds the Reports screen. It has a picker of every ReportKind, and a stacked date area that
 * shows a single day, a from/to period or a fixed caption, as the view model chooses. Below these
 * sit a title and detail line, an error label, and a body showing either the report table or an
 * administrators-only state. Controls write into ReportsViewModel, whose changed signal only
 * schedules a refresh. Those refreshes are merged into one pass and deferred while the screen is
 * hidden, until showEvent. CSV and PDF exports ask for a path through the environment's file
 * dialogs, let the view model write the file, and report the outcome through the message
 * presenter.
 */
#include "Views/Reports/ReportsView.h"

#include "Views/Reports/AccountingExportSheet.h"

#include "Components/CaptionLabel.h"
#include "Components/EmptyStateView.h"
#include "Components/MessageLabel.h"
#include "Components/ReportTable.h"
#include "Components/SymbolIcons.h"
#include "Services/AppEnvironment.h"
#include "Services/PlatformServices.h"
#include "Services/ReportKind.h"
#include "ViewModels/ReportsViewModel.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Shared setup for the three date edits. The fixed display format shows day, abbreviated month and
// four-digit year.
QDateEdit* reportDateEdit(const char* name, QWidget* parent)
{
    auto* edit = new QDateEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("d MMM yyyy"));
    return edit;
}

// A grey caption used as a whole page of the date area for the two states that offer no date to
// pick.
QLabel* secondaryText(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

} // namespace

// The view model is built in the initializer list because notAllowedMessage is read from it while
// the body is assembled.
ReportsView::ReportsView(AppEnvironment* environment, SessionStore* session, QWidget* parent)
    : QWidget(parent), m_environment(environment), m_session(session), m_viewModel(new ReportsViewModel(environment, session, this))
{
    setObjectName(QStringLiteral("reportsView"));
    setWindowTitle(QStringLiteral("Reports"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);

    auto* title = new QLabel(QStringLiteral("Reports"), this);
    title->setObjectName(QStringLiteral("reportsTitle"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.9);
    title->setFont(titleFont);
    // The exports stand on the title's line, so the report and date pickers keep their room in a
    // narrow window.
    auto* titleRow = new QHBoxLayout;
    // The title's stretch of 1 pushes the three export buttons, added to this row further down, to
    // its right end.
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);

    auto* controls = new QHBoxLayout;
    auto* pickerLabel = new QLabel(QStringLiteral("Report"), this);
    m_picker = new QComboBox(this);
    m_picker->setObjectName(QStringLiteral("reportPicker"));
    for (ReportKind kind : ReportKinds::allCases())
        m_picker->addItem(ReportKinds::title(kind), static_cast<int>(kind));
    m_picker->setMaxVisibleItems(19);
    pickerLabel->setBuddy(m_picker);
    // The picker gets whatever is left of 260 pixels after the label and the layout spacing, so
    // the two together take about 260. For example, a label hint of 50 and spacing of 6 leave the
    // picker 204.
    m_picker->setFixedWidth(260 - pickerLabel->sizeHint().width() - controls->spacing());
    controls->addWidget(pickerLabel);
    controls->addWidget(m_picker);

    m_dateControls = new QStackedWidget(this);
    m_dayControls = new QWidget(m_dateControls);
    auto* day = new QHBoxLayout(m_dayControls);
    day->setContentsMargins(0, 0, 0, 0);
    day->addWidget(new QLabel(QStringLiteral("Date"), m_dayControls));
    m_reportDay = reportDateEdit("reportDayPicker", m_dayControls);
    m_reportDay->setAccessibleName(QStringLiteral("Date"));
    day->addWidget(m_reportDay);
    day->addStretch(1);
    m_periodControls = new QWidget(m_dateControls);
    auto* period = new QHBoxLayout(m_periodControls);
    period->setContentsMargins(0, 0, 0, 0);
    m_from = reportDateEdit("fromDatePicker", m_periodControls);
    m_from->setAccessibleName(QStringLiteral("From"));
    m_to = reportDateEdit("toDatePicker", m_periodControls);
    m_to->setAccessibleName(QStringLiteral("To"));
    period->addWidget(m_from);
    period->addWidget(new QLabel(QStringLiteral("–"), m_periodControls));
    period->addWidget(m_to);
    m_currentStock = secondaryText(QStringLiteral("Current stock"), "currentStockLabel", m_dateControls);
    m_asOfToday = secondaryText(QStringLiteral("As of today"), "asOfTodayLabel", m_dateControls);
    m_dateControls->addWidget(m_dayControls);
    m_dateControls->addWidget(m_periodControls);
    m_dateControls->addWidget(m_currentStock);
    m_dateControls->addWidget(m_asOfToday);
    // The Maximum policy keeps the date area from growing past its size hint, so the stretch after
    // it takes the spare width.
    m_dateControls->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    controls->addWidget(m_dateControls);
    controls->addStretch(1);

    auto* csv = new QPushButton(SymbolIcons::icon(QStringLiteral("doc.text")), QStringLiteral("Export CSV"), this);
    csv->setObjectName(QStringLiteral("exportCSVButton"));
    auto* pdf = new QPushButton(SymbolIcons::icon(QStringLiteral("doc.richtext")), QStringLiteral("Export PDF"), this);
    pdf->setObjectName(QStringLiteral("exportPDFButton"));
    auto* accounting = new QPushButton(SymbolIcons::icon(QStringLiteral("books.vertical")), QStringLiteral("Accounting Export…"), this);
    accounting->setObjectName(QStringLiteral("accountingExportButton"));
    accounting->setToolTip(QStringLiteral("Daily journals for QuickBooks or Xero"));
    // Bottom alignment lines the buttons up with the foot of the larger title text.
    for (QPushButton* button : {csv, pdf, accounting})
        titleRow->addWidget(button, 0, Qt::AlignBottom);
    column->addLayout(controls);

    auto* titleBlock = new QVBoxLayout;
    titleBlock->setSpacing(2);
    m_titleLine = new QLabel(this);
    m_titleLine->setObjectName(QStringLiteral("reportTitleLine"));
    m_titleLine->setTextFormat(Qt::PlainText);
    QFont headline = m_titleLine->font();
    headline.setBold(true);
    m_titleLine->setFont(headline);
    m_detailLine = new CaptionLabel(QString(), this);
    m_detailLine->setObjectName(QStringLiteral("reportDetailLine"));
    m_detailLine->setTextFormat(Qt::PlainText);
    titleBlock->addWidget(m_titleLine);
    titleBlock->addWidget(m_detailLine);
    column->addLayout(titleBlock);

    // Its room is kept, so the report stays where it was as a message comes and goes.
    m_error = new MessageLabel(this);
    m_error->setObjectName(QStringLiteral("reportsErrorLabel"));
    m_error->holdLines(2);
    column->addWidget(m_error);

    m_body = new QStackedWidget(this);
    m_table = new ReportTable(m_body);
    m_notAllowed = new EmptyStateView(QStringLiteral("lock.fill"), QStringLiteral("Administrators only"), m_viewModel->notAllowedMessage(), m_body);
    m_notAllowed->setObjectName(QStringLiteral("reportsNotAllowedState"));
    m_body->addWidget(m_table);
    m_body->addWidget(m_notAllowed);
    column->addWidget(m_body, 1);

    // A negative index means the combo has no current item, and it is ignored instead of being
    // cast from empty item data.
    connect(m_picker, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            m_viewModel->setSelectedKind(static_cast<ReportKind>(m_picker->itemData(index).toInt()));
    });
    connect(m_reportDay, &QDateEdit::dateChanged, m_viewModel, &ReportsViewModel::setReportDay);
    connect(m_from, &QDateEdit::dateChanged, m_viewModel, &ReportsViewModel::setStartDate);
    connect(m_to, &QDateEdit::dateChanged, m_viewModel, &ReportsViewModel::setEndDate);
    connect(csv, &QPushButton::clicked, this, &ReportsView::exportCSV);
    connect(pdf, &QPushButton::clicked, this, &ReportsView::exportPDF);
    connect(accounting, &QPushButton::clicked, this, &ReportsView::openAccountingExport);
    // Changes only schedule a refresh, so a burst of changes costs one rebuild.
    connect(m_viewModel, &ReportsViewModel::changed, this, &ReportsView::scheduleRefresh);
    // The first refresh runs directly, so the controls hold the view model's values before the
    // screen is first shown.
    refresh();
}

// A refresh that was deferred while the screen was hidden runs as soon as it is shown.
void ReportsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_refreshPending)
        refresh();
}

void ReportsView::scheduleRefresh()
{
    // The store announces changes once per event-loop turn; a hidden screen waits until shown.
    if (m_refreshPending)
        return;
    // The flag also drops every further change until the refresh runs. While the screen is
    // visible, a zero-delay timer runs the refresh on the next event-loop turn. The lambda checks
    // the flag again because showEvent or a direct refresh may already have done the work. While
    // the screen is hidden, no timer is started.
    m_refreshPending = true;
    if (isVisible())
        QTimer::singleShot(0, this, [this] {
            if (m_refreshPending)
                refresh();
        });
}

void ReportsView::refresh()
{
    // The flag is cleared first, so changes raised during this pass schedule another refresh.
    m_refreshPending = false;
    ReportsViewModel& vm = *m_viewModel;
    {
        const QSignalBlocker b1(m_picker);
        const QSignalBlocker b2(m_reportDay);
        const QSignalBlocker b3(m_from);
        const QSignalBlocker b4(m_to);
        m_picker->setCurrentIndex(m_picker->findData(static_cast<int>(vm.selectedKind())));
        m_reportDay->setDate(vm.reportDay());
        m_from->setDate(vm.startDate());
        m_to->setDate(vm.endDate());
    }
    // Each of the four DateControls values brings forward its own page of the date area.
    switch (vm.dateControls()) {
    case ReportsViewModel::DateControls::day: m_dateControls->setCurrentWidget(m_dayControls); break;
    case ReportsViewModel::DateControls::period: m_dateControls->setCurrentWidget(m_periodControls); break;
    case ReportsViewModel::DateControls::currentStock: m_dateControls->setCurrentWidget(m_currentStock); break;
    case ReportsViewModel::DateControls::asOfToday: m_dateControls->setCurrentWidget(m_asOfToday); break;
    }
    m_titleLine->setText(vm.titleLine());
    m_table->setToolTip(vm.tableToolTip());
    m_detailLine->setText(vm.detailLine());
    m_error->setMessage(vm.errorMessage());
    // Without permission the not-allowed page is shown and the table is left unfilled. The labels
    // above are still updated.
    if (!vm.canView()) {
        m_body->setCurrentWidget(m_notAllowed);
        return;
    }
    m_body->setCurrentWidget(m_table);
    const TextTable& t = vm.table();
    m_table->setTable(t.headers, t.rows);
}

// Shows nothing without an environment or a message presenter. A success names only the file, so a
// chosen path of /tmp/report.csv gives "Saved report.csv.". A failure shows the view model's error
// message.
void ReportsView::showExportResult(const QString& title, bool saved, const QString& path)
{
    MessagePresenter* presenter = m_environment ? m_environment->messagePresenter() : nullptr;
    if (!presenter)
        return;
    if (saved)
        presenter->showMessage(title, QStringLiteral("Saved ") + QFileInfo(path).fileName() + QLatin1Char('.'));
    else
        presenter->showMessage(title, m_viewModel->errorMessage());
}

// Shows nothing when there are no file dialogs or no path is chosen. The proposed name comes from
// the view model with ".csv" added.
void ReportsView::exportCSV()
{
    FileDialogs* dialogs = m_environment ? m_environment->fileDialogs() : nullptr;
    if (!dialogs)
        return;
    const std::optional<QString> path = dialogs->chooseFileToSave(QStringLiteral("Export CSV"), m_viewModel->proposedFileName() + QStringLiteral(".csv"),
                                                                  {QStringLiteral("CSV files (*.csv)")});
    if (!path)
        return;
    showExportResult(QStringLiteral("Export CSV"), m_viewModel->exportCSV(*path), *path);
}

// Follows the same steps as the CSV export, with a ".pdf" name and a PDF filter.
void ReportsView::exportPDF()
{
    FileDialogs* dialogs = m_environment ? m_environment->fileDialogs() : nullptr;
    if (!dialogs)
        return;
    const std::optional<QString> path = dialogs->chooseFileToSave(QStringLiteral("Export PDF"), m_viewModel->proposedFileName() + QStringLiteral(".pdf"),
                                                                  {QStringLiteral("PDF files (*.pdf)")});
    if (!path)
        return;
    showExportResult(QStringLiteral("Export PDF"), m_viewModel->exportPDF(*path), *path);
}

// The sheet is parented to this view and deletes itself when closed, so this view keeps no pointer
// to it.
void ReportsView::openAccountingExport()
{
    AccountingExportSheet::present(*m_environment, this);
}
