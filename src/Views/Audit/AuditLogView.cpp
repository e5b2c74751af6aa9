/*
 * Builds the audit log screen: a title row with the exports, a description, a filter row (action,
 * date range, search), a count line and a stack showing the table or an empty state. The filters
 * write to AuditLogViewModel; its changed signal calls showRows, and periodChanged copies its
 * dates back into the pickers. fitColumns redoes the column widths after every refresh and
 * whenever the table's viewport is resized, which an event filter watches. Exports ask for a path
 * through the environment's file dialogs, have the view model write the file and report the
 * outcome through the message presenter.
 */
#include "Views/Audit/AuditLogView.h"

#include "Components/CaptionLabel.h"
#include "Components/EmptyStateView.h"
#include "Components/PlaceholderWidth.h"
#include "Components/SymbolIcons.h"
#include "Services/AppEnvironment.h"
#include "Services/ApprovalService.h"
#include "Services/PlatformServices.h"
#include "Utilities/Clock.h"
#include "Utilities/DravikError.h"
#include "ViewModels/AuditLogViewModel.h"
#include "ViewModels/RecordTableModel.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <numeric>
#include <vector>

// The view model starts from today's local date as Clock gives it.
AuditLogView::AuditLogView(AppEnvironment* environment, QWidget* parent)
    : QWidget(parent), m_environment(environment), m_viewModel(new AuditLogViewModel(Clock::now().toLocalTime().date(), environment, this))
{
    setObjectName(QStringLiteral("auditLogView"));
    setWindowTitle(QStringLiteral("Audit Log"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("auditTitle"));
    QFont big = m_title->font();
    big.setBold(true);
    // The title is 1.8 times the base size, e.g. 13 pt becomes 23.4 pt.
    big.setPointSizeF(big.pointSizeF() * 1.8);
    m_title->setFont(big);
    // The exports stand on the title's line, so the filters keep their widths in a narrow window.
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(m_title, 1);
    column->addLayout(titleRow);
    auto* about = new CaptionLabel(QStringLiteral("Discounts over the limit, price changes, refunds, voids, points redeemed and No Sale — with who "
                                                  "approved each one. Approval rules are in Settings → Approvals & Audit Log."),
                                   this);
    about->setObjectName(QStringLiteral("auditDescription"));
    column->addWidget(about);

    auto* filters = new QHBoxLayout;
    m_action = new QComboBox(this);
    m_action->setObjectName(QStringLiteral("auditActionPicker"));
    m_action->setAccessibleName(QStringLiteral("Action"));
    m_action->setFixedWidth(260);
    // All Actions carries -1 and each action its int value; the slot below turns -1 into no
    // filter.
    m_action->addItem(QStringLiteral("All Actions"), -1);
    for (AuditAction a : AuditActions::allCases())
        m_action->addItem(ApprovalService::actionTitle(a), int(a));
    m_from = new QDateEdit(m_viewModel->startDate(), this);
    m_from->setObjectName(QStringLiteral("auditFromDate"));
    m_from->setAccessibleName(QStringLiteral("From"));
    m_from->setCalendarPopup(true);
    m_to = new QDateEdit(m_viewModel->endDate(), this);
    m_to->setObjectName(QStringLiteral("auditToDate"));
    m_to->setAccessibleName(QStringLiteral("To"));
    m_to->setCalendarPopup(true);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("auditSearchField"));
    m_search->setPlaceholderText(QStringLiteral("Search names, receipts, reasons"));
    // At least 160 wide, and as wide as its hint.
    m_search->setMinimumWidth(160);
    PlaceholderWidth::keepWhole(m_search);
    m_search->setClearButtonEnabled(true);
    auto* csv = new QPushButton(SymbolIcons::icon(QStringLiteral("doc.text")), QStringLiteral("Export CSV"), this);
    csv->setObjectName(QStringLiteral("exportCSVButton"));
    auto* pdf = new QPushButton(SymbolIcons::icon(QStringLiteral("doc.richtext")), QStringLiteral("Export PDF"), this);
    pdf->setObjectName(QStringLiteral("exportPDFButton"));
    filters->addWidget(m_action);
    filters->addWidget(m_from);
    filters->addWidget(new QLabel(QStringLiteral("–"), this));
    filters->addWidget(m_to);
    filters->addWidget(m_search, 1);
    // The export buttons sit at the bottom of the title row, in line with the title's baseline
    // area.
    titleRow->addWidget(csv, 0, Qt::AlignBottom);
    titleRow->addWidget(pdf, 0, Qt::AlignBottom);
    column->addLayout(filters);

    m_count = new CaptionLabel(QString(), this);
    m_count->setObjectName(QStringLiteral("auditCountLabel"));
    column->addWidget(m_count);

    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("auditTableStack"));
    // The rows change in place as entries come in, so a chosen row stays chosen.
    m_table = new QTableView(m_stack);
    m_table->setObjectName(QStringLiteral("auditTable"));
    m_table->setModel(m_viewModel->tableModel());
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->setVisible(false);
    // Every column in view (fitColumns), rows as tall as their wrapped texts.
    m_table->setWordWrap(true);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // The filter sees the viewport's resizes, so the columns are fitted again to its new width.
    m_table->viewport()->installEventFilter(this);
    m_empty = new EmptyStateView(QStringLiteral("chart.bar.doc.horizontal"), QStringLiteral("No data"),
                                 QStringLiteral("No records fall in the selected date range."), m_stack);
    m_empty->setObjectName(QStringLiteral("auditEmptyState"));
    m_stack->addWidget(m_table);
    m_stack->addWidget(m_empty);
    column->addWidget(m_stack, 1);

    connect(m_action, &QComboBox::currentIndexChanged, this, [this] {
        const int a = m_action->currentData().toInt();
        // A negative value means all actions; anything else is cast back to the AuditAction it was
        // stored from.
        m_viewModel->setAction(a < 0 ? std::nullopt : std::optional<AuditAction>(AuditAction(a)));
    });
    connect(m_from, &QDateEdit::dateChanged, m_viewModel, &AuditLogViewModel::setStartDate);
    connect(m_to, &QDateEdit::dateChanged, m_viewModel, &AuditLogViewModel::setEndDate);
    // The period may move with the day.
    connect(m_viewModel, &AuditLogViewModel::periodChanged, this, [this] {
        // setDate emits dateChanged, which calls the view model's setter back with a value it
        // already holds; the checks keep that to real differences.
        if (m_from->date() != m_viewModel->startDate())
            m_from->setDate(m_viewModel->startDate());
        if (m_to->date() != m_viewModel->endDate())
            m_to->setDate(m_viewModel->endDate());
    });
    connect(m_search, &QLineEdit::textChanged, m_viewModel, &AuditLogViewModel::setSearchText);
    connect(m_viewModel, &AuditLogViewModel::changed, this, &AuditLogView::showRows);
    connect(csv, &QPushButton::clicked, this, &AuditLogView::exportCSV);
    connect(pdf, &QPushButton::clicked, this, &AuditLogView::exportPDF);
    showRows();
}

void AuditLogView::showRows()
{
    m_title->setText(m_viewModel->title());
    m_count->setText(m_viewModel->countText());
    const auto& rows = m_viewModel->rows();
    // The cast gives the two branches one type; no rows shows the empty state instead of the
    // table.
    m_stack->setCurrentWidget(rows.empty() ? static_cast<QWidget*>(m_empty) : m_table);
    // The texts may have changed, so the widths are worked out again.
    fitColumns();
}

// Each column as wide as its texts when they all fit. Otherwise the widest columns give up room
// alike, down to a common width, and their texts wrap onto more lines; no column gets narrower
// than its heading or its longest word, so nothing is cut off or shortened.
void AuditLogView::fitColumns()
{
    // Nothing to fit with no columns or before the viewport has a width.
    const int count = m_table->model()->columnCount();
    const int room = m_table->viewport()->width();
    if (count == 0 || room <= 0)
        return;
    // Room around each cell's text: twice the focus frame margin plus one, plus 8 px, e.g. a
    // margin of 2 gives 2 × 3 + 8 = 14.
    const int padding = 2 * (m_table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_table) + 1) + 8;
    const QFontMetrics fm = m_table->fontMetrics();
    std::vector<int> natural(static_cast<std::size_t>(count), 0);
    std::vector<int> least(static_cast<std::size_t>(count), 0);
    // Each column starts no narrower than its heading.
    for (int c = 0; c < count; ++c)
        least[std::size_t(c)] = m_table->horizontalHeader()->sectionSizeHint(c);
    // Rows shorter than the column count only count toward their own columns; natural takes the
    // widest whole text, least the widest single word split on spaces.
    for (const QStringList& row : m_viewModel->rows())
        for (int c = 0; c < std::min<int>(count, int(row.size())); ++c) {
            natural[std::size_t(c)] = std::max(natural[std::size_t(c)], fm.horizontalAdvance(row[c]) + padding);
            for (const QString& word : row[c].split(QLatin1Char(' '), Qt::SkipEmptyParts))
                least[std::size_t(c)] = std::max(least[std::size_t(c)], fm.horizontalAdvance(word) + padding);
        }
    // Under a cap, each column takes its natural width up to the cap but never less than least,
    // e.g. natural 300 and least 80: cap 150 gives 150, cap 50 gives 80.
    const auto widthsUnder = [&](int cap) {
        std::vector<int> widths(static_cast<std::size_t>(count), 0);
        for (std::size_t c = 0; c < widths.size(); ++c)
            widths[c] = std::max(least[c], std::min(std::max(natural[c], least[c]), cap));
        return widths;
    };
    const auto total = [](const std::vector<int>& widths) { return std::accumulate(widths.begin(), widths.end(), 0); };
    // The largest common cap under which everything fits.
    int low = 0;
    // At this cap every column already has its full width, so a larger cap changes nothing.
    int high = std::max(*std::max_element(natural.begin(), natural.end()), *std::max_element(least.begin(), least.end()));
    // The total never shrinks as the cap grows, so this binary search finds the largest cap that
    // fits; mid rounds up so low = mid always moves. E.g. room 500, naturals 100, 400, 200 and
    // leasts 50, 60, 70: cap 200 sums to 500 and fits, cap 201 sums to 501 and does not, so low
    // ends at 200. If even the leasts do not fit, low stays 0 and the widths sum to more than the
    // viewport.
    while (low < high) {
        const int mid = (low + high + 1) / 2;
        if (total(widthsUnder(mid)) <= room)
            low = mid;
        else
            high = mid - 1;
    }
    std::vector<int> widths = widthsUnder(low);
    // What is left over goes to the last column.
    widths.back() += std::max(0, room - total(widths));
    // The header's sections take the computed widths in column order.
    for (int c = 0; c < count; ++c)
        m_table->horizontalHeader()->resizeSection(c, widths[std::size_t(c)]);
}

bool AuditLogView::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only watched, never consumed; the base class still decides the result.
    if (watched == m_table->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    return QWidget::eventFilter(watched, event);
}

// CSV and PDF share one path and differ only in caption, extension, filter and the pdf flag.
void AuditLogView::exportCSV() { exportTo(QStringLiteral("Export CSV"), QStringLiteral(".csv"), QStringLiteral("CSV files (*.csv)"), false); }

void AuditLogView::exportPDF() { exportTo(QStringLiteral("Export PDF"), QStringLiteral(".pdf"), QStringLiteral("PDF files (*.pdf)"), true); }

void AuditLogView::exportTo(const QString& caption, const QString& extension, const QString& filter, bool pdf)
{
    // With no environment or no file dialogs the export does nothing.
    FileDialogs* dialogs = m_environment ? m_environment->fileDialogs() : nullptr;
    if (!dialogs)
        return;
    // The suggested name is the log's title plus the extension; no path means the dialog was
    // cancelled.
    const std::optional<QString> path = dialogs->chooseFileToSave(caption, m_viewModel->title() + extension, {filter});
    if (!path)
        return;
    // The presenter may be null, and then neither failure nor success is shown.
    MessagePresenter* presenter = m_environment->messagePresenter();
    // Only DravikError is caught here; anything else the view model throws passes on to the
    // caller.
    try {
        if (pdf)
            m_viewModel->exportPDF(*m_environment, *path);
        else
            m_viewModel->exportCSV(*m_environment, *path);
    } catch (const DravikError& e) {
        // A write that fails is never silent.
        if (presenter)
            presenter->showMessage(caption, e.message());
        return;
    }
    // The success message names just the file, not its folder.
    if (presenter)
        presenter->showMessage(caption, QStringLiteral("Saved ") + QFileInfo(*path).fileName() + QLatin1Char('.'));
}
