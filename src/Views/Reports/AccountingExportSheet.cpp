/*
 * Builds the accounting export dialog: a format combo filled from every AccountingFormat, a
 * from/to pair of day pickers, a coloured status line, a preview that switches between an empty
 * state and a table, and the action buttons. Each control writes into AccountingExportViewModel,
 * and the view model's changed signal drives sync. sync writes the model's values back into the
 * controls under signal blockers, recolours the status line, enables or disables export and
 * rebuilds the preview. present opens a sheet that deletes itself when closed.
 */
#include "Views/Reports/AccountingExportSheet.h"

#include "Components/CaptionLabel.h"
#include "Components/EmptyStateView.h"
#include "Components/MnemonicText.h"
#include "Components/SymbolIcons.h"
#include "Services/AccountingFormat.h"
#include "Utilities/Palette.h"
#include "ViewModels/AccountingExportViewModel.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Shared setup for the two day pickers. The accessible name gives screen readers a label, because
// only a dash is placed between the pickers on screen.
QDateEdit* exportDayPicker(const QString& objectName, const QString& accessibleName, QWidget* parent)
{
    auto* picker = new QDateEdit(parent);
    picker->setObjectName(objectName);
    picker->setAccessibleName(accessibleName);
    picker->setCalendarPopup(true);
    return picker;
}

} // namespace

// Returns at once, because open() does not wait for the sheet to close. With WA_DeleteOnClose the
// sheet is deleted when it closes, so a caller must not keep the returned pointer past that point.
AccountingExportSheet* AccountingExportSheet::present(AppEnvironment& environment, QWidget* parent)
{
    auto* sheet = new AccountingExportSheet(environment, parent);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    return sheet;
}

AccountingExportSheet::AccountingExportSheet(AppEnvironment& environment, QWidget* parent)
    : QDialog(parent), m_viewModel(new AccountingExportViewModel(environment, this))
{
    setObjectName(QStringLiteral("accountingExportSheet"));
    setWindowTitle(QStringLiteral("Accounting Export"));
    setModal(true);
    resize(880, 620);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(14);

    auto* title = new QLabel(QStringLiteral("Accounting Export"), this);
    title->setObjectName(QStringLiteral("sheetTitle"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.35);
    title->setFont(titleFont);
    column->addWidget(title);

    auto* explanation = new CaptionLabel(AccountingExportViewModel::explanation(), this);
    explanation->setObjectName(QStringLiteral("explanation"));
    column->addWidget(explanation);

    auto* choices = new QHBoxLayout;
    auto* formatLabel = new QLabel(QStringLiteral("Format"), this);
    m_formatPicker = new QComboBox(this);
    m_formatPicker->setObjectName(QStringLiteral("formatPicker"));
    m_formatPicker->setFixedWidth(320);
    // Each item stores the format's integer value as its data. sync and the index handler map back
    // through findData and itemData, so the order of allCases affects only the display order.
    for (AccountingFormat f : AccountingFormats::allCases())
        m_formatPicker->addItem(AccountingFormats::displayText(f), int(f));
    formatLabel->setBuddy(m_formatPicker);
    m_startDate = exportDayPicker(QStringLiteral("startDate"), QStringLiteral("From"), this);
    m_endDate = exportDayPicker(QStringLiteral("endDate"), QStringLiteral("To"), this);
    choices->addWidget(formatLabel);
    choices->addWidget(m_formatPicker);
    choices->addSpacing(12);
    choices->addWidget(m_startDate);
    choices->addWidget(new QLabel(QStringLiteral("\u2013"), this));
    choices->addWidget(m_endDate);
    choices->addStretch(1);
    column->addLayout(choices);

    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(6);
    m_statusIcon = new QLabel(this);
    m_statusIcon->setObjectName(QStringLiteral("statusIcon"));
    m_statusText = new QLabel(this);
    m_statusText->setObjectName(QStringLiteral("statusText"));
    m_statusText->setWordWrap(true);
    statusRow->addWidget(m_statusIcon, 0, Qt::AlignTop);
    statusRow->addWidget(m_statusText, 1);
    column->addLayout(statusRow);

    m_preview = new QStackedWidget(this);
    m_preview->setObjectName(QStringLiteral("preview"));
    m_preview->setMinimumHeight(320);
    m_noRows = new EmptyStateView(QStringLiteral("chart.bar.doc.horizontal"), QStringLiteral("No data"),
                                  QStringLiteral("No records fall in the selected date range."), m_preview);
    m_noRows->setObjectName(QStringLiteral("previewPlaceholder"));
    m_table = new QTableWidget(m_preview);
    m_table->setObjectName(QStringLiteral("previewTable"));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_table->setShowGrid(false);
    m_table->setToolTip(AccountingExportViewModel::previewToolTip());
    m_preview->addWidget(m_noRows);
    m_preview->addWidget(m_table);
    column->addWidget(m_preview, 1);

    auto* buttons = new QHBoxLayout;
    auto* accounts = new QPushButton(MnemonicText::literal(QStringLiteral("Account Names & Codes\u2026")), this);
    accounts->setObjectName(QStringLiteral("accountSettingsButton"));
    accounts->setAutoDefault(false);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setAutoDefault(false);
    m_exportButton = new QPushButton(SymbolIcons::icon(QStringLiteral("square.and.arrow.up")), QStringLiteral("Export CSV\u2026"), this);
    m_exportButton->setObjectName(QStringLiteral("exportButton"));
    m_exportButton->setDefault(true);
    buttons->addWidget(accounts);
    buttons->addStretch(1);
    buttons->addWidget(close);
    buttons->addWidget(m_exportButton);
    column->addLayout(buttons);

    // The combo is filled before this connect. The current-index change that the first addItem
    // causes therefore never reaches the view model.
    connect(m_formatPicker, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_viewModel->setFormat(AccountingFormat(m_formatPicker->itemData(index).toInt())); });
    connect(m_startDate, &QDateEdit::dateChanged, m_viewModel, &AccountingExportViewModel::setStartDate);
    connect(m_endDate, &QDateEdit::dateChanged, m_viewModel, &AccountingExportViewModel::setEndDate);
    // Every change in the view model comes back here, including the changes these controls cause
    // themselves.
    connect(m_viewModel, &AccountingExportViewModel::changed, this, &AccountingExportSheet::sync);
    // Escape closes through reject(), as Close does.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(accounts, &QPushButton::clicked, this, [this] {
        reject();
        m_viewModel->showAccountSettings();
    });
    // The view model is the connection context, so the lambda runs only while the view model
    // exists.
    connect(m_exportButton, &QPushButton::clicked, m_viewModel, [this] { m_viewModel->exportCSV(); });

    sync();
}

// The blocked scope stops the setters from emitting back into the view model, which would
// otherwise start a loop of changed, set and changed. The blockers are released at the closing
// brace, before the rest runs. If the model's format has no matching item, findData returns -1 and
// the combo shows no selection.
void AccountingExportSheet::sync()
{
    {
        const QSignalBlocker blockFormat(m_formatPicker);
        const QSignalBlocker blockStart(m_startDate);
        const QSignalBlocker blockEnd(m_endDate);
        m_formatPicker->setCurrentIndex(m_formatPicker->findData(int(m_viewModel->format())));
        m_startDate->setDate(m_viewModel->startDate());
        m_endDate->setDate(m_viewModel->endDate());
    }
    // A warning takes precedence over a good status, and a status that is neither is grey. The
    // same colour paints both the icon and the text. Passing devicePixelRatioF makes the pixmap
    // sharp on high-density screens. The symbol's name is stored as a property on the icon label,
    // because the pixmap alone does not carry it.
    const QColor colour = m_viewModel->statusIsWarning() ? Palette::error() : m_viewModel->statusIsGood() ? Palette::success() : Palette::grey();
    m_statusIcon->setPixmap(SymbolIcons::pixmap(m_viewModel->statusSymbol(), 16, colour, devicePixelRatioF()));
    m_statusIcon->setProperty("symbol", m_viewModel->statusSymbol());
    m_statusText->setText(m_viewModel->statusText());
    m_statusText->setStyleSheet(Palette::textStyle(colour));
    m_exportButton->setEnabled(m_viewModel->canExport());
    showPreview();
}

// Rebuilds the whole table from the view model on every call. With no rows, the placeholder is
// shown and the row count goes to 0, but the last headers stay in place. Otherwise clear() drops
// the old items and headers before the columns are taken from the new headers. A row is bold when
// its first cell begins with "Total". value(0) returns an empty string for an empty row, so such a
// row is never bold.
void AccountingExportSheet::showPreview()
{
    const std::vector<QStringList> rows = m_viewModel->previewRows();
    if (rows.empty()) {
        m_preview->setCurrentWidget(m_noRows);
        m_table->setRowCount(0);
        return;
    }
    const QStringList headers = m_viewModel->previewHeaders();
    m_table->clear();
    m_table->setColumnCount(int(headers.size()));
    m_table->setHorizontalHeaderLabels(headers);
    m_table->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const bool total = rows[std::size_t(r)].value(0).startsWith(QStringLiteral("Total"));
        for (int c = 0; c < int(rows[std::size_t(r)].size()); ++c) {
            auto* item = new QTableWidgetItem(rows[std::size_t(r)][c]);
            if (total) {
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
            }
            m_table->setItem(r, c, item);
        }
    }
    // Columns are sized to their contents after every cell is set, just before the table is
    // brought forward.
    m_table->resizeColumnsToContents();
    m_preview->setCurrentWidget(m_table);
}
