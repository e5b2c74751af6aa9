#include "Components/ProgressSheet.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Room for a status line of a long count ("Importing row 100,000 of 100,000…") with some to spare.
constexpr int kProgressSheetWidth = 460;
constexpr int kProgressLabelLines = 2;

} // namespace

ProgressSheet::ProgressSheet(const QString& title, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);

    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("progressSheetText"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The room of two lines, whatever the text: a longer status never grows the sheet.
    m_label->setFixedHeight(kProgressLabelLines * m_label->fontMetrics().lineSpacing());
    column->addWidget(m_label);

    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("progressSheetBar"));
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    column->addWidget(m_bar);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("progressSheetCancel"));
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &ProgressSheet::cancelRequested);
    buttons->addWidget(m_cancel);
    column->addLayout(buttons);

    column->activate();
    setFixedSize(std::max({kProgressSheetWidth, titleBarWidth(*this, title), sizeHint().width()}), sizeHint().height());
}

void ProgressSheet::setLabelText(const QString& text) { m_label->setText(text); }

QString ProgressSheet::labelText() const { return m_label->text(); }

void ProgressSheet::setValue(int percent) { m_bar->setValue(std::clamp(percent, 0, 100)); }

int ProgressSheet::value() const { return m_bar->value(); }

void ProgressSheet::setCancelOffered(bool offered) { m_cancel->setEnabled(offered); }

bool ProgressSheet::cancelOffered() const { return m_cancel->isEnabled(); }

int ProgressSheet::titleBarWidth(const QWidget& window, const QString& title)
{
    QString shown = title;
    const QString application = QGuiApplication::applicationDisplayName();
    if (!application.isEmpty() && application != title)
        shown += QStringLiteral(" \u2014 ") + application;
    QFont font = window.font();
    font.setBold(true);
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * 1.2);
    else
        font.setPixelSize(font.pixelSize() * 6 / 5);
    const int bar = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    // The window's icon and three buttons, a bar's height each, and a margin at either end.
    return QFontMetrics(font).horizontalAdvance(shown) + 4 * std::max(bar, 24) + 2 * 16;
}

void ProgressSheet::reject()
{
    if (m_cancel->isEnabled())
        emit cancelRequested();
}

void ProgressSheet::closeEvent(QCloseEvent* event)
{
    // Closing from outside is a Cancel; the owner closes the sheet when the work has stopped.
    if (event->spontaneous()) {
        event->ignore();
        reject();
        return;
    }
    event->accept();
}
