/*
 * Builds a notice frame tinted in the warning colour that shows the newest entry in DeviceNotices
 * and how many others wait. The constructor connects DeviceNotices::changed to showNewest and also
 * calls it once, so the view matches the list from the start. showNewest shows or hides the frame
 * and emits contentChanged either way. Close dismisses the last notice in the list and then emits
 * dismissed.
 */
#include "Views/POS/DeviceNoticeView.h"

#include "Components/CaptionLabel.h"
#include "Components/SymbolIcons.h"
#include "Services/DeviceNotices.h"
#include "Utilities/Palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

DeviceNoticeView::DeviceNoticeView(DeviceNotices& notices, QWidget* parent) : QFrame(parent), m_notices(notices)
{
    setObjectName(QStringLiteral("deviceNotice"));
    // Nothing here takes the keyboard: a scan typed while it comes goes on into the scan field.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_StyledBackground);
    // The translucent tint goes on the inner body, while the outer frame paints the opaque base
    // colour. Because the notice is not in a layout, this keeps the tint over a solid background
    // and not over whatever lies beneath it.
    QColor tint = Palette::warning();
    tint.setAlphaF(0.18);
    QColor edge = Palette::warning();
    setStyleSheet(QStringLiteral("#deviceNotice { background: palette(base); border: 1px solid %2; border-radius: 8px; }"
                                 "#deviceNoticeBody { background: %1; border-radius: 7px; }")
                      .arg(tint.name(QColor::HexArgb), edge.name()));
    auto* outer = new QVBoxLayout(this);
    // The 1px margins keep the body inside the frame's 1px border, which is why the body's corner
    // radius is 7 against the frame's 8.
    outer->setContentsMargins(1, 1, 1, 1);
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("deviceNoticeBody"));
    body->setAttribute(Qt::WA_StyledBackground);
    outer->addWidget(body);
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(10, 8, 8, 8);
    row->setSpacing(10);
    auto* icon = new QLabel(body);
    icon->setPixmap(SymbolIcons::pixmap(QStringLiteral("exclamationmark.triangle.fill"), 18, Palette::warning()));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_text = new QLabel(body);
    m_text->setObjectName(QStringLiteral("deviceNoticeText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::NoTextInteraction);
    texts->addWidget(m_text);
    m_more = new CaptionLabel(QString(), body);
    m_more->setObjectName(QStringLiteral("deviceNoticeMore"));
    m_more->setTextFormat(Qt::PlainText);
    texts->addWidget(m_more);
    row->addLayout(texts, 1);
    m_close = new QPushButton(QStringLiteral("Close"), body);
    m_close->setObjectName(QStringLiteral("deviceNoticeCloseButton"));
    // Clicking Close never moves the keyboard away from where it was.
    m_close->setFocusPolicy(Qt::NoFocus);
    m_close->setAutoDefault(false);
    row->addWidget(m_close, 0, Qt::AlignTop);

    connect(m_close, &QPushButton::clicked, this, [this] {
        // An empty list means there is nothing to dismiss, but dismissed is still emitted so the
        // keyboard is handed back.
        if (!m_notices.notices().empty())
            m_notices.dismiss(m_notices.notices().back().id);
        emit dismissed();
    });
    connect(&m_notices, &DeviceNotices::changed, this, &DeviceNoticeView::showNewest);
    showNewest();
}

void DeviceNoticeView::showNewest()
{
    const auto& all = m_notices.notices();
    if (all.empty()) {
        hide();
        // This is emitted even when hiding, so the owner learns of every change.
        emit contentChanged();
        return;
    }
    m_text->setText(all.back().shownText());
    // The list is not empty at this point, so the subtraction cannot wrap. With 3 notices the
    // caption reads "2 more notices", with 2 it reads "1 more notice", and with 1 it is hidden.
    const std::size_t more = all.size() - 1;
    m_more->setText(more == 1 ? QStringLiteral("1 more notice") : QStringLiteral("%1 more notices").arg(more));
    m_more->setVisible(more > 0);
    show();
    // The notice sits outside any layout, so raise keeps it above the siblings it overlaps.
    raise();
    emit contentChanged();
}
