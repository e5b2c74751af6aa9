/*
 * Offers a choice between printers and saving a PDF file, together with a number of copies. The
 * combo box starts with a disabled waiting entry, a separator and the file entry, which is flagged
 * under `kFileRole`. When the `list` callback answers (or at once, with an empty list, when no
 * callback is given), `showPrinters` replaces the waiting entry with the printers. It stores each
 * printer's queue under `kQueueRole`, picks a printer unless the file is already chosen, and sets
 * the status line. `choiceChanged` keeps Print and Copies in step with the current entry; after
 * the dialog is accepted, callers read `queue`, `savesToFile` and `copies`.
 */
#include "App/PrinterChoiceDialog.h"

#include "Components/CaptionLabel.h"
#include "Components/MessageLabel.h"
#include "Components/SheetFit.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

// The waiting entry and the separator carry neither role, so while one of them is current
// `queue()` is empty and `savesToFile()` is false.
constexpr int kQueueRole = Qt::UserRole;
constexpr int kFileRole = Qt::UserRole + 1;

} // namespace

PrinterChoiceDialog::PrinterChoiceDialog(const QString& jobTitle, const QStringList& offered, const ListPrinters& list, QWidget* parent)
    : QDialog(parent), m_offered(offered)
{
    setObjectName(QStringLiteral("printerChoiceDialog"));
    setWindowTitle(QStringLiteral("Print"));
    auto* column = new QVBoxLayout(this);
    auto* heading = new CaptionLabel(jobTitle, this);
    heading->setTextFormat(Qt::PlainText);
    column->addWidget(heading);
    auto* form = new QFormLayout;
    column->addLayout(form);

    m_picker = new QComboBox(this);
    m_picker->setObjectName(QStringLiteral("printerChoicePicker"));
    m_picker->setMinimumContentsLength(28);
    // The waiting entry cannot be chosen; the file can, from the start.
    m_picker->addItem(lookingText());
    // A combo box's default model is a `QStandardItemModel`, so this cast is what allows a single
    // item to be disabled.
    if (auto* model = qobject_cast<QStandardItemModel*>(m_picker->model()))
        model->item(0)->setEnabled(false);
    m_picker->insertSeparator(1);
    m_picker->addItem(fileEntryText());
    // Here `count() - 1` is 2: waiting entry, separator, file.
    m_picker->setItemData(m_picker->count() - 1, true, kFileRole);
    form->addRow(QStringLiteral("Printer"), m_picker);

    // What the search for printers came to, in a caption's type and colour. Its two lines are
    // kept whether it shows or not (a longer complaint is cut, whole in the tooltip), so Print
    // stays where it was when the printers come.
    m_status = new MessageLabel(this);
    m_status->setObjectName(QStringLiteral("printerChoiceStatus"));
    m_status->setForegroundRole(QPalette::PlaceholderText);
    m_status->setFont(heading->font());
    m_status->holdLines(2);
    m_status->setMessage(lookingText());
    form->addRow(QString(), SheetFit::keptRow(m_status));

    m_copies = new QSpinBox(this);
    m_copies->setObjectName(QStringLiteral("printCopiesField"));
    // Starts at 1; at most 99 copies.
    m_copies->setRange(1, 99);
    form->addRow(QStringLiteral("Copies"), m_copies);

    auto* buttons = new QDialogButtonBox(this);
    m_print = buttons->addButton(QStringLiteral("Print"), QDialogButtonBox::AcceptRole);
    m_print->setObjectName(QStringLiteral("printChoiceButton"));
    m_print->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel);
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_picker, &QComboBox::currentIndexChanged, this, &PrinterChoiceDialog::choiceChanged);
    // The disabled waiting entry is current at first, so Print stays off until the file (or,
    // later, a printer) is chosen.
    choiceChanged();

    // The answer comes back to `showPrinters`, with this dialog as the receiver.
    if (list)
        list(this, [this](const std::vector<InstalledPrinter>& printers, const std::optional<QString>& problem) { showPrinters(printers, problem); });
    else
        showPrinters({}, std::nullopt);
}

void PrinterChoiceDialog::showPrinters(const std::vector<InstalledPrinter>& printers, const std::optional<QString>& problem)
{
    // Read before any removal, because removing items moves the current index.
    const bool fileChosen = savesToFile();
    m_picker->removeItem(0);  // the waiting entry
    // Without printers, the separator goes too, leaving only the file entry. Example: with two
    // printers the list becomes [P0, P1, separator, file].
    if (printers.empty())
        m_picker->removeItem(0);  // its separator
    int index = 0;
    for (const InstalledPrinter& p : printers) {
        m_picker->insertItem(index, p.name);
        m_picker->setItemData(index, p.queue, kQueueRole);
        ++index;
    }
    // A file choice made while the dialog was waiting is kept; with no printers the file entry
    // (now index 0) is chosen.
    if (!fileChosen)
        m_picker->setCurrentIndex(printers.empty() ? m_picker->count() - 1 : int(offeredIndex(printers, m_offered)));
    if (problem)
        m_status->setMessage(QStringLiteral("The printers couldn't be listed: ") + *problem);
    else if (printers.empty())
        m_status->setMessage(QStringLiteral("No printers are set up on this computer."));
    else
        m_status->setMessage(QString());
    choiceChanged();
}

// Example: for printers [A "a", B "b" (default)] and offered ["x", "b"], "x" matches nothing and
// "b" gives 1. With nothing offered, the default also gives 1; with no default, or no printers,
// the result is 0.
std::size_t PrinterChoiceDialog::offeredIndex(const std::vector<InstalledPrinter>& printers, const QStringList& offered)
{
    const auto indexWhere = [&printers](const auto& matches) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < printers.size(); ++i)
            if (matches(printers[i]))
                return i;
        return std::nullopt;
    };
    for (const QString& queue : offered)
        if (const auto found = indexWhere([&queue](const InstalledPrinter& p) { return p.queue == queue; }))
            return *found;
    return indexWhere([](const InstalledPrinter& p) { return p.isDefault; }).value_or(0);
}

void PrinterChoiceDialog::choiceChanged()
{
    // Print needs the file or a printer that has a queue; copies do not apply to a file.
    m_print->setEnabled(savesToFile() || !queue().isEmpty());
    m_copies->setEnabled(!savesToFile());
}

QString PrinterChoiceDialog::queue() const { return m_picker->currentData(kQueueRole).toString(); }

bool PrinterChoiceDialog::savesToFile() const { return m_picker->currentData(kFileRole).toBool(); }

int PrinterChoiceDialog::copies() const { return m_copies->value(); }
