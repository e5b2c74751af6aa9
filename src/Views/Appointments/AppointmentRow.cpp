/*
 * Builds one appointment book line. It shows the time range in a fixed-width bold column, then the
 * service (struck through when cancelled) with a caption of details, an optional clash warning,
 * and a status badge. Every text and colour comes from AppointmentBookViewModel's static helpers,
 * so the row keeps no state after construction.
 */
#include "Views/Appointments/AppointmentRow.h"

#include "Components/CaptionLabel.h"
#include "Components/StatusBadge.h"
#include "Components/SymbolIcons.h"
#include "Models/Staff.h"
#include "Utilities/Palette.h"
#include "ViewModels/AppointmentBookViewModel.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

AppointmentRow::AppointmentRow(const Appointment& appointment, bool clashes, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("appointmentRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 5, 6, 5);
    row->setSpacing(12);

    auto* times = new QLabel(appointment.timeRange(), this);
    times->setObjectName(QStringLiteral("appointmentRowTimes"));
    QFont timeFont = times->font();
    timeFont.setBold(true);
    timeFont.setStyleHint(QFont::Monospace);
    // The system fixed-width font's families keep every row's digits aligned in the time column.
    timeFont.setFamilies(QFontDatabase::systemFont(QFontDatabase::FixedFont).families());
    times->setFont(timeFont);
    // A column 110 wide, or as wide as the locale's longest times need in this font.
    times->setFixedWidth(std::max(110, QFontMetrics(timeFont).horizontalAdvance(AppointmentBookViewModel::widestTimeRange()) + 2));
    row->addWidget(times, 0, Qt::AlignTop);

    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    auto* service = new QLabel(appointment.serviceName(), this);
    service->setObjectName(QStringLiteral("appointmentRowService"));
    service->setTextFormat(Qt::PlainText);
    // A cancelled booking stays in the list, but its service name is struck through.
    if (appointment.status() == AppointmentStatus::cancelled) {
        QFont struck = service->font();
        struck.setStrikeOut(true);
        service->setFont(struck);
    }
    column->addWidget(service);
    auto* detail = new CaptionLabel(AppointmentBookViewModel::rowDetail(appointment), this);
    detail->setObjectName(QStringLiteral("appointmentRowDetail"));
    detail->setTextFormat(Qt::PlainText);
    column->addWidget(detail);
    // The clash line is built only for rows the caller marks as clashing; other rows are shorter.
    if (clashes) {
        auto* warning = new QWidget(this);
        warning->setObjectName(QStringLiteral("appointmentRowClash"));
        auto* line = new QHBoxLayout(warning);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(4);
        auto* icon = new QLabel(warning);
        icon->setPixmap(SymbolIcons::pixmap(QStringLiteral("exclamationmark.triangle.fill"), 12, Palette::warning()));
        auto* text = new CaptionLabel(AppointmentBookViewModel::clashWarning(appointment), warning);
        text->setObjectName(QStringLiteral("appointmentRowClashText"));
        text->setTextFormat(Qt::PlainText);
        text->setStyleSheet(Palette::textStyle(Palette::warning()));
        line->addWidget(icon);
        line->addWidget(text, 1);
        column->addWidget(warning);
    }
    row->addLayout(column, 1);

    // The badge takes its text and tint from the appointment, giving one look per status.
    auto* badge = new StatusBadge(AppointmentBookViewModel::badgeText(appointment), AppointmentBookViewModel::tint(appointment), this);
    badge->setObjectName(QStringLiteral("appointmentRowBadge"));
    row->addWidget(badge, 0, Qt::AlignTop);
}
