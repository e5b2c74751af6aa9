#include "Components/SheetFit.h"

#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

SheetFit::SheetFit(QWidget* sheet) : QObject(sheet), m_sheet(sheet)
{
    sheet->installEventFilter(this);
}

void SheetFit::fit()
{
    QLayout* layout = m_sheet->layout();
    if (!layout)
        return;
    layout->activate();
    const QSize hint = m_sheet->sizeHint().expandedTo(m_sheet->minimumSize()).boundedTo(m_sheet->maximumSize());
    const int width = hint.width();
    int height = layout->hasHeightForWidth() ? std::max(layout->totalHeightForWidth(width), hint.height()) : hint.height();
    if (m_keepsHeight && m_sheet->isVisible())
        height = std::max(height, m_sheet->height());
    // A sheet hangs over its window's content, below the menus: never taller than that.
    if (const QWidget* parent = m_sheet->parentWidget()) {
        const QWidget* window = parent->window();
        const auto* main = qobject_cast<const QMainWindow*>(window);
        const QWidget* content = main && main->centralWidget() ? main->centralWidget() : window;
        height = std::min(height, content->height());
    }
    height = std::clamp(height, m_sheet->minimumHeight(), m_sheet->maximumHeight());
    if (m_sheet->size() != QSize(width, height))
        m_sheet->resize(width, height);
}

void SheetFit::keepRoom(QWidget* part, int lines)
{
    QSizePolicy policy = part->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    part->setSizePolicy(policy);
    if (lines > 0)
        part->setMinimumHeight(lines * part->fontMetrics().lineSpacing());
}

QLayout* SheetFit::keptRow(QWidget* part)
{
    auto* row = new QVBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(part);
    return row;
}

bool SheetFit::eventFilter(QObject* watched, QEvent* event)
{
    // Before it is placed over the window, coming on screen, and whenever its content asks for
    // another size.
    const QEvent::Type type = event->type();
    if (watched == m_sheet && (type == QEvent::Polish || type == QEvent::Show || type == QEvent::LayoutRequest))
        fit();
    return QObject::eventFilter(watched, event);
}
