/*
 * Shows one sale's receipt in a modal dialog, built once from the elements ReceiptViewModel lists,
 * with send, export and print actions under it. Print and export go straight to the view model,
 * whose error and status signals fill the two notes in the foot. Each send button opens a
 * SendReceiptSheet, and only one can be open at a time. present loads the settings, then ties
 * Done, Escape and closing to one m_onDone that hides the dialog, deletes it later and calls the
 * caller back. forwardScans hands codes a scanner types over the receipt to a callback.
 */
#include "Views/POS/ReceiptView.h"

#include "Components/MessageLabel.h"
#include "Components/ScanNotice.h"
#include "Components/SymbolIcons.h"
#include "Services/AppEnvironment.h"
#include "Services/PlatformServices.h"
#include "Services/ReceiptData.h"
#include "Utilities/DravikError.h"
#include "Utilities/Palette.h"
#include "ViewModels/ReceiptViewModel.h"
#include "Views/POS/SendReceiptSheet.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QFrame* receiptDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("receiptDivider"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

// Maps a receipt element's style to a font derived from base; e.g. a 10 point base gives 11 point
// bold for headlines and void notes, and 8.5 point for captions and footers.
QFont receiptScreenFont(const QFont& base, ReceiptScreenElement::Style style)
{
    using S = ReceiptScreenElement::Style;
    QFont f = base;
    switch (style) {
    case S::headline:
    case S::voidNote:
        f.setBold(true);
        f.setPointSizeF(base.pointSizeF() * 1.1);
        break;
    case S::caption:
    case S::footer:
        f.setPointSizeF(base.pointSizeF() * 0.85);
        break;
    case S::calloutBold: f.setBold(true); break;
    case S::semibold: f.setWeight(QFont::DemiBold); break;
    case S::callout: break;
    }
    return f;
}

} // namespace

ReceiptView::ReceiptView(AppEnvironment* environment, const Sale& sale, const AppSettings& settings, std::function<void()> onDone,
                         QWidget* parent)
    : QDialog(parent), m_viewModel(new ReceiptViewModel(sale, settings, environment, this)), m_onDone(std::move(onDone))
{
    setObjectName(QStringLiteral("receiptView"));
    setWindowTitle(m_viewModel->title());
    setModal(true);
    setFixedSize(420, 610);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 16, 16, 16);
    auto* title = new QLabel(m_viewModel->title(), this);
    title->setObjectName(QStringLiteral("receiptTitle"));
    QFont titleFont = title->font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    title->setFont(titleFont);
    header->addWidget(title);
    header->addStretch(1);
    // The Done button exists only when an onDone is given; its click calls whatever m_onDone holds
    // at that moment, so present can replace it after construction.
    if (m_onDone) {
        auto* done = new QPushButton(QStringLiteral("Done"), this);
        done->setObjectName(QStringLiteral("doneButton"));
        done->setDefault(true);
        connect(done, &QPushButton::clicked, this, [this] { m_onDone(); });
        header->addWidget(done);
    }
    page->addLayout(header);
    page->addWidget(receiptDivider(this));

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("receiptScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setBackgroundRole(QPalette::Base);
    auto* area = new QWidget(scroll);
    area->setBackgroundRole(QPalette::Base);
    area->setAutoFillBackground(true);
    auto* centre = new QHBoxLayout(area);
    centre->setContentsMargins(20, 20, 20, 20);
    auto* columnWidget = new QWidget(area);
    columnWidget->setObjectName(QStringLiteral("receiptColumn"));
    // The receipt column is at most 340 wide and centred; the side stretches of 1, against its
    // 100, take only what it leaves.
    columnWidget->setMaximumWidth(340);
    m_column = new QVBoxLayout(columnWidget);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(6);
    centre->addStretch(1);
    centre->addWidget(columnWidget, 100);
    centre->addStretch(1);
    scroll->setWidget(area);
    page->addWidget(scroll, 1);
    page->addWidget(receiptDivider(this));

    auto* sendRow = new QHBoxLayout;
    sendRow->setContentsMargins(16, 16, 16, 0);
    auto* sendLabel = new QLabel(QStringLiteral("Send:"), this);
    QPalette secondary = sendLabel->palette();
    secondary.setColor(QPalette::WindowText, secondary.color(QPalette::PlaceholderText));
    sendLabel->setPalette(secondary);
    sendRow->addWidget(sendLabel);
    struct SendButton {
        const char* name;
        const char* title;
        const char* symbol;
        ReceiptChannel channel;
    };
    for (const SendButton& b : {SendButton{"emailButton", "Email", "envelope.fill", ReceiptChannel::email},
                                SendButton{"whatsAppButton", "WhatsApp", "bubble.left.and.text.bubble.right.fill", ReceiptChannel::whatsApp},
                                SendButton{"smsButton", "SMS", "message.fill", ReceiptChannel::sms}}) {
        auto* button = new QPushButton(SymbolIcons::icon(QString::fromLatin1(b.symbol)), QString::fromLatin1(b.title), this);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setAutoDefault(false);
        // The channel is copied out of the loop's temporary so that the lambda does not refer to
        // it after the loop.
        const ReceiptChannel channel = b.channel;
        connect(button, &QPushButton::clicked, this, [this, channel] { openSendSheet(channel); });
        sendRow->addWidget(button);
    }
    sendRow->addStretch(1);
    page->addLayout(sendRow);

    auto* actions = new QHBoxLayout;
    actions->setContentsMargins(16, 16, 16, 16);
    m_error = new MessageLabel(this);
    m_error->setObjectName(QStringLiteral("receiptErrorLabel"));
    // What the last print came to ("Printing…", "Sent to the printer."), in the same place.
    m_status = new MessageLabel(this);
    m_status->setObjectName(QStringLiteral("receiptStatusLabel"));
    m_status->setForegroundRole(QPalette::PlaceholderText);
    QFont caption = m_error->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    // The foot is three lines high whatever shows there, so the buttons stay where they were; a
    // longer text is cut, whole in its tooltip. Either takes the whole width while the other is away.
    for (MessageLabel* note : {m_error, m_status}) {
        note->setFont(caption);
        note->holdLines(3);
        note->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        QSizePolicy policy = note->sizePolicy();
        policy.setRetainSizeWhenHidden(false);
        note->setSizePolicy(policy);
        actions->addWidget(note, 1);
    }
    // The strut holds the row at the height the error note asks for after holdLines, even while
    // both notes are hidden.
    actions->addStrut(m_error->minimumHeight());
    actions->addStretch(0);
    auto* exportButton = new QPushButton(SymbolIcons::icon(QStringLiteral("square.and.arrow.down")), QStringLiteral("Export PDF"), this);
    exportButton->setObjectName(QStringLiteral("exportPdfButton"));
    exportButton->setAutoDefault(false);
    // Print is also kept in m_print so that keyPressEvent can press it for Ctrl+P.
    auto* printButton = m_print = new QPushButton(SymbolIcons::icon(QStringLiteral("printer"), Qt::white), QStringLiteral("Print (Ctrl+P)"), this);
    printButton->setObjectName(QStringLiteral("printButton"));
    printButton->setAutoDefault(false);
    printButton->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: white; border-radius: 5px; padding: 5px 12px; }")
                                   .arg(Palette::accent().name()));
    exportButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    printButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    actions->addWidget(exportButton);
    actions->addWidget(printButton);
    page->addLayout(actions);

    connect(exportButton, &QPushButton::clicked, m_viewModel, &ReceiptViewModel::exportPDF);
    connect(printButton, &QPushButton::clicked, m_viewModel, &ReceiptViewModel::print);
    connect(m_viewModel, &ReceiptViewModel::errorMessageChanged, m_error, &MessageLabel::setMessage);
    connect(m_viewModel, &ReceiptViewModel::statusMessageChanged, m_status, &MessageLabel::setMessage);
    // Print is disabled while a print is under way, so neither a click nor Ctrl+P starts a second
    // one.
    connect(m_viewModel, &ReceiptViewModel::printingChanged, printButton, [printButton](bool printing) { printButton->setEnabled(!printing); });

    // The receipt is filled last, once m_column exists; the dialog's own font, read there, is the
    // base for every element.
    fillReceipt();
}

ReceiptView* ReceiptView::present(AppEnvironment& environment, const Sale& sale, QWidget* parent, std::function<void()> onClosed)
{
    // When the settings cannot be loaded, no dialog is made: the error is shown through the
    // message presenter when there is one, and nullptr is returned.
    AppSettings* settings = nullptr;
    try {
        settings = environment.loadOrCreateSettings();
    } catch (const DravikError& e) {
        if (MessagePresenter* presenter = environment.messagePresenter())
            presenter->showMessage(QStringLiteral("The receipt can't be shown"), e.message());
        return nullptr;
    }
    // A placeholder onDone, so that the constructor makes the Done button; it is replaced just
    // below.
    auto* view = new ReceiptView(&environment, sale, *settings, [] {}, parent);
    // Hidden rather than closed: closing a dialog comes back through reject(), which runs this.
    view->m_onDone = [view, closed = std::move(onClosed)] {
        // After the first call the view is hidden, so a later Done, Escape or close does nothing
        // and onClosed runs only once.
        if (!view->isVisible())
            return;
        view->hide();
        // Deleted later, not now, since this runs inside one of the view's own slots or handlers.
        view->deleteLater();
        if (closed)
            closed();
    };
    // open returns at once; the returned pointer is deleted through deleteLater once the view is
    // done.
    view->open();
    return view;
}

void ReceiptView::reject()
{
    // Escape and closing the window both end here instead of in QDialog::reject, so every way out
    // runs the same m_onDone; with none set, the dialog stays open.
    if (m_onDone)
        m_onDone();
}

namespace {

bool receiptPrintKeys(const QKeyEvent* event)
{
    // Only Ctrl+P with no other modifier matches.
    return event->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_P);
}

} // namespace

void ReceiptView::keyPressEvent(QKeyEvent* event)
{
    // The Sale menu's Print Last Receipt holds the same keys, but not while this screen is open
    // over the window (it is modal): here they print this receipt, as the button says.
    if (receiptPrintKeys(event)) {
        // The keys are consumed even while printing, when the button is disabled.
        if (m_print->isEnabled())
            m_print->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ReceiptView::forwardScans(std::function<QString(const QString& code)> scanned)
{
    // A fresh start: any code half-typed before is dropped.
    m_scanned = std::move(scanned);
    m_typed.clear();
    // The keys go first to whichever of its controls has the keyboard (Done, as a rule).
    installEventFilter(this);
    // Only the children that exist at this call get the filter; widgets added later are not
    // watched.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

bool ReceiptView::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_scanned || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    // Keys for the send sheet over this one stay its own.
    if (auto* widget = qobject_cast<QWidget*>(watched); !widget || widget->window() != this)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Return or Enter ends a code; with nothing typed it passes on, e.g. to press the default Done
    // button.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !m_typed.isEmpty()) {
        const QString code = m_typed;
        m_typed.clear();
        // The callback may hide or delete this view; the guard keeps ScanNotice away from a
        // destroyed or hidden view.
        const QPointer<ReceiptView> self(this);
        const QString words = m_scanned(code);
        if (self && isVisible())
            ScanNotice::say(this, words);
        return true;
    }
    const QString text = key->text();
    // A key counts as typed when it carries printable text and no Ctrl, Alt or Meta.
    const bool typed = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) && !text.isEmpty()
                       && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
    // A space presses the button with the keyboard, unless it comes in the middle of a code.
    if (typed && (m_typed.size() > 0 || text.trimmed() == text)) {
        // Typed keys are held back from the focused control; e.g. the keys 4, 0, space, 1 and then
        // Return send the code 40 1, while a space with nothing typed yet goes on to the focused
        // button.
        m_typed += text;
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ReceiptView::fillReceipt()
{
    using Kind = ReceiptScreenElement::Kind;
    using S = ReceiptScreenElement::Style;
    // Elements are parented to the column widget, which m_column lays out.
    QWidget* column = m_column->parentWidget();
    const QFont base = font();
    // A sold line's name and its amounts row sit 2 points apart, closer than the other elements.
    QVBoxLayout* lineBlock = nullptr;
    // Each element goes into target: the column, or the line block that the element before it
    // opened. The block takes one element at most, since lineBlock is cleared on every pass.
    for (const ReceiptScreenElement& e : m_viewModel->elements()) {
        QVBoxLayout* target = lineBlock ? lineBlock : m_column;
        lineBlock = nullptr;
        switch (e.kind) {
        case Kind::logo: {
            const ReceiptData r = m_viewModel->receipt();
            // This case relies on the view model giving a logo size and PNG bytes whenever it
            // lists a logo.
            const QSizeF size = *m_viewModel->logoSize();
            QImage image;
            image.loadFromData(*r.logoPNG);
            // The logo is scaled to device pixels and tagged with the ratio, so it stays sharp at
            // its logical size; e.g. 120 by 40 at ratio 2 becomes a 240 by 80 image shown at 120
            // by 40.
            const qreal ratio = devicePixelRatioF();
            QPixmap pixmap = QPixmap::fromImage(image.scaled((size * ratio).toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
            pixmap.setDevicePixelRatio(ratio);
            auto* logo = new QLabel(column);
            logo->setObjectName(QStringLiteral("receiptLogo"));
            logo->setPixmap(pixmap);
            logo->setAlignment(Qt::AlignHCenter);
            logo->setContentsMargins(0, 0, 0, 2);
            // Logos and dividers always go into the column itself, never into a line block.
            m_column->addWidget(logo);
            break;
        }
        case Kind::text: {
            auto* label = new QLabel(e.text, column);
            label->setObjectName(QStringLiteral("receiptText"));
            label->setTextFormat(Qt::PlainText);
            label->setWordWrap(true);
            label->setFont(receiptScreenFont(base, e.style));
            label->setAlignment(e.centred ? Qt::AlignHCenter : Qt::AlignLeft);
            // A left-aligned bold callout opens a block, moves into it, and makes that block the
            // target for itself and for the element after it.
            if (e.style == S::calloutBold && !e.centred) {
                auto* block = new QWidget(column);
                block->setObjectName(QStringLiteral("receiptLine"));
                lineBlock = new QVBoxLayout(block);
                lineBlock->setContentsMargins(0, 0, 0, 0);
                lineBlock->setSpacing(2);
                m_column->addWidget(block);
                label->setParent(block);
                target = lineBlock;
            }
            if (e.style == S::voidNote)
                label->setStyleSheet(Palette::textStyle(Palette::error()));
            if (e.style == S::footer) {
                QPalette p = label->palette();
                p.setColor(QPalette::WindowText, p.color(QPalette::PlaceholderText));
                label->setPalette(p);
                // An empty footer still takes its line.
                label->setMinimumHeight(label->fontMetrics().height());
            }
            target->addWidget(label);
            break;
        }
        case Kind::row:
        case Kind::total: {
            auto* row = new QWidget(column);
            row->setObjectName(e.kind == Kind::total ? QStringLiteral("receiptTotal") : QStringLiteral("receiptRow"));
            auto* layout = new QHBoxLayout(row);
            layout->setContentsMargins(0, 0, 0, 0);
            auto* label = new QLabel(e.text, row);
            label->setObjectName(QStringLiteral("rowLabel"));
            label->setTextFormat(Qt::PlainText);
            auto* value = new QLabel(e.value, row);
            value->setObjectName(QStringLiteral("rowValue"));
            value->setTextFormat(Qt::PlainText);
            value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            QFont f = receiptScreenFont(base, e.style);
            // Totals are bold at 1.25 times the base size whatever their style, e.g. 12.5 point on
            // a 10 point base.
            if (e.kind == Kind::total) {
                f.setBold(true);
                f.setPointSizeF(base.pointSizeF() * 1.25);
            }
            label->setFont(f);
            value->setFont(f);
            layout->addWidget(label);
            layout->addStretch(1);
            layout->addWidget(value);
            // The row is parented to the widget that holds the target layout, the line block or
            // the column, before the layout takes it.
            row->setParent(target->parentWidget());
            target->addWidget(row);
            break;
        }
        case Kind::divider:
            m_column->addWidget(receiptDivider(column));
            break;
        }
    }
    // The trailing stretch keeps a short receipt at the top of the scroll area.
    m_column->addStretch(1);
}

void ReceiptView::openSendSheet(ReceiptChannel channel)
{
    AppEnvironment* environment = m_viewModel->environment();
    // Without an environment no sheet opens; a click while a sheet is open is ignored, so at most
    // one exists.
    if (!environment || m_sendSheet)
        return;
    m_sendSheet = new SendReceiptSheet(*environment, channel, m_viewModel->receipt(), m_viewModel->customer(), m_viewModel->countryCode(), this);
    // The pointer is cleared before the sheet is hidden and deleted later, so a new sheet can open
    // and no pointer to the old one is kept.
    connect(m_sendSheet, &SendReceiptSheet::finished, this, [this] {
        SendReceiptSheet* sheet = m_sendSheet;
        m_sendSheet = nullptr;
        sheet->hide();
        sheet->deleteLater();
    });
    m_sendSheet->open();
    // Sent after open, with the sheet already showing.
    emit sendSheetOpened(m_sendSheet);
}
