/*
 * Shows backup reminders from BackupRemindersModel as a tinted strip with a warning icon, a bold
 * headline, the model's reminder lines and three buttons. Back Up Now and the close button call
 * the model directly, while Backup Settings only re-emits settingsRequested for the owner to act
 * on. Every model change runs refresh, which rewrites the lines and the Back Up Now label and
 * state. The banner keeps no state of its own beyond its widgets.
 */
#include "Views/Navigation/BackupReminderBanner.h"

#include "Components/SymbolIcons.h"
#include "Utilities/Palette.h"
#include "ViewModels/BackupRemindersModel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

BackupReminderBanner::BackupReminderBanner(BackupRemindersModel& model, QWidget* parent)
    : QWidget(parent), m_model(model), m_lines(new QLabel(this))
{
    setObjectName(QStringLiteral("backupReminderBanner"));
    auto* row = new QHBoxLayout(this);
    // The bottom margin is one pixel larger than the others because paintEvent draws the divider
    // on the widget's last pixel row; the extra pixel keeps the buttons off it.
    row->setContentsMargins(12, 12, 12, 13);
    row->setSpacing(12);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("backupReminderIcon"));
    icon->setPixmap(SymbolIcons::pixmap(QStringLiteral("externaldrive.badge.exclamationmark"), 24, Palette::warning(), devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    auto* headline = new QLabel(QStringLiteral("Time to back up"), this);
    headline->setObjectName(QStringLiteral("backupReminderHeadline"));
    QFont bold = headline->font();
    bold.setBold(true);
    headline->setFont(bold);
    column->addWidget(headline);
    m_lines->setObjectName(QStringLiteral("backupReminderLines"));
    // Paths are shown as typed.
    m_lines->setTextFormat(Qt::PlainText);
    m_lines->setWordWrap(true);
    // Selectable with the mouse so a listed path can be copied.
    m_lines->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_lines);
    row->addLayout(column, 1);

    auto* backUp = new QPushButton(SymbolIcons::icon(QStringLiteral("externaldrive.badge.checkmark")), QStringLiteral("Back Up Now"), this);
    m_backUp = backUp;
    backUp->setObjectName(QStringLiteral("bannerBackUpNowButton"));
    backUp->setAutoDefault(false);
    backUp->setMinimumHeight(32);
    auto* settings = new QPushButton(QStringLiteral("Backup Settings"), this);
    settings->setObjectName(QStringLiteral("bannerBackupSettingsButton"));
    settings->setAutoDefault(false);
    settings->setMinimumHeight(32);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("bannerDismissButton"));
    close->setIcon(SymbolIcons::icon(QStringLiteral("xmark")));
    close->setAutoRaise(true);
    close->setToolTip(QStringLiteral("Hide until next sign-in"));
    close->setAccessibleName(QStringLiteral("Hide until next sign-in"));
    row->addWidget(backUp, 0, Qt::AlignTop);
    row->addWidget(settings, 0, Qt::AlignTop);
    row->addWidget(close, 0, Qt::AlignTop);

    connect(backUp, &QPushButton::clicked, &m_model, &BackupRemindersModel::backUp);
    connect(settings, &QPushButton::clicked, this, &BackupReminderBanner::settingsRequested);
    connect(close, &QToolButton::clicked, &m_model, &BackupRemindersModel::dismiss);
    connect(&m_model, &BackupRemindersModel::changed, this, &BackupReminderBanner::refresh);
    // This call must come after m_lines and m_backUp both exist, because refresh dereferences both
    // and m_backUp stays null until it is assigned above.
    refresh();
}

void BackupReminderBanner::refresh()
{
    m_lines->setText(m_model.lines().join(QLatin1Char('\n')));
    m_backUp->setText(m_model.backUpText());
    // The button is disabled while a backup is running, so it cannot be clicked again until the
    // model reports it has finished.
    m_backUp->setEnabled(!m_model.isBackingUp());
}

void BackupReminderBanner::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter p(this);
    QColor tint = Palette::warning();
    // The warning colour at 12% opacity washes over the whole strip, and child widgets paint on
    // top of it.
    tint.setAlphaF(0.12);
    p.fillRect(rect(), tint);
    // The divider along the bottom edge.
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(rect().bottomLeft(), rect().bottomRight());
}
