#pragma once

// Whether a person sees a widget whole: shown, inside its window, not clipped by any parent (a
// scroll area's viewport included), not squeezed below the room its content needs, and its text
// not cut short; and whether its controls stayed where they were. Screens and sheets are checked
// with it at the window sizes a shop uses.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextEdit>
#include <QToolButton>
#include <QWidget>
#include <map>

namespace LayoutCheck {

inline QString shownText(const QString& title);

inline QString describe(const QWidget* w)
{
    const QString name = w->objectName();
    return QString::fromLatin1(w->metaObject()->className()) + (name.isEmpty() ? QString() : QStringLiteral(" \"") + name + QLatin1Char('"'));
}

// A rectangle as a person reads it in a failure: "(x,y w×h)".
inline QString rectText(const QRect& r) { return QStringLiteral("(%1,%2 %3×%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); }

// A control a person taps or types into; its own parts (a spin box's line) go with it.
inline bool isControl(const QWidget* w)
{
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w)
        || qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w)
        || qobject_cast<const QAbstractItemView*>(w);
}

// Where a sheet or window stood on the screen, and each control shown in it (not in a window of its
// own), by the names of its parents from the root down: a row made again stands under the same name.
struct Placement {
    QRect root;
    std::map<QString, QRect> controls;
};

inline void collectControls(const QWidget* parent, const QString& path, std::map<QString, QRect>& out)
{
    std::map<QString, int> seen;
    for (const QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow() || !child->isVisible() || qobject_cast<const QScrollBar*>(child))
            continue;
        const QString label = child->objectName().isEmpty() ? QString::fromLatin1(child->metaObject()->className()) : child->objectName();
        const QString key = path + QLatin1Char('/') + label + QLatin1Char('#') + QString::number(seen[label]++);
        if (isControl(child))
            out[key] = QRect(child->mapToGlobal(QPoint(0, 0)), child->size());
        else
            collectControls(child, key, out);
    }
}

inline Placement placementOf(const QWidget* root)
{
    Placement p{root->frameGeometry(), {}};
    collectControls(root, QString(), p.controls);
    return p;
}

// The name a control's key ends in: its object name, or its class where it has none.
inline QString controlName(const QString& key)
{
    const QString last = key.section(QLatin1Char('/'), -1);
    return last.left(last.lastIndexOf(QLatin1Char('#')));
}

// What moved between the two, the root among them, among the controls shown in both; empty when
// nothing did.
inline QString movedBetween(const Placement& before, const Placement& after)
{
    QStringList moves;
    if (before.root != after.root)
        moves << QStringLiteral("the whole went from ") + rectText(before.root) + QStringLiteral(" to ") + rectText(after.root);
    for (const auto& [key, rect] : after.controls)
        if (const auto it = before.controls.find(key); it != before.controls.end() && it->second != rect)
            moves << key + QStringLiteral(" moved from ") + rectText(it->second) + QStringLiteral(" to ") + rectText(rect);
    return moves.join(QStringLiteral("; "));
}

// The room a line edit gives its text.
inline int lineEditTextWidth(const QLineEdit* edit)
{
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    const QMargins margins = edit->textMargins();
    // Two pixels each side are the edit's own inner margin.
    return contents.width() - margins.left() - margins.right() - 4;
}

// What is wrong with one widget on its own; empty when nothing is.
inline QString whatIsCutInOne(const QWidget* w, bool mayScroll)
{
    if (!w->isVisible())
        return describe(w) + QStringLiteral(" is hidden");
    // The widget's rectangle in each parent in turn; below a list that scrolls, only the part
    // scrolled into view goes on.
    QRect shown(w->pos(), w->size());
    for (const QWidget* a = w->isWindow() ? nullptr : w->parentWidget(); a; a = a->parentWidget()) {
        const auto* area = a->parentWidget() ? qobject_cast<const QAbstractScrollArea*>(a->parentWidget()) : nullptr;
        const bool scrollsDown = mayScroll && area && area->viewport() == a;
        const bool inside = scrollsDown ? shown.left() >= 0 && shown.right() < a->width() : a->rect().contains(shown);
        if (!inside)
            return describe(w) + QStringLiteral(" is cut by ") + describe(a);
        if (a->isWindow())
            break;
        if (scrollsDown) {
            shown = shown.intersected(a->rect());
            if (shown.isEmpty())
                break;
        }
        shown.translate(a->pos());
    }
    // The least room the widget's layout grants it: its minimum size hint, unless it ignores
    // its hints or its own minimum is set outright.
    QSize need = w->minimumSizeHint();
    if (w->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored)
        need.setWidth(0);
    if (w->sizePolicy().verticalPolicy() == QSizePolicy::Ignored)
        need.setHeight(0);
    if (w->minimumWidth() > 0)
        need.setWidth(w->minimumWidth());
    if (w->minimumHeight() > 0)
        need.setHeight(w->minimumHeight());
    if (need.isValid() && (w->width() < need.width() || w->height() < need.height()))
        return describe(w) + QStringLiteral(" is squeezed to %1×%2 below the %3×%4 it needs")
                                 .arg(w->width())
                                 .arg(w->height())
                                 .arg(need.width())
                                 .arg(need.height());
    if (w->hasHeightForWidth() && w->height() < w->heightForWidth(w->width()))
        return describe(w) + QStringLiteral(" has %1 px for the %2 its text needs").arg(w->height()).arg(w->heightForWidth(w->width()));
    if (const auto* label = qobject_cast<const QLabel*>(w); label && !label->wordWrap() && !label->text().isEmpty()) {
        // A label naming a field takes "&" as the mark of its mnemonic.
        const int textWidth = label->fontMetrics().horizontalAdvance(label->buddy() ? shownText(label->text()) : label->text());
        if (label->contentsRect().width() - 2 * label->margin() < textWidth)
            return describe(w) + QStringLiteral(" cuts its text \"") + label->text() + QLatin1Char('"');
    }
    if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
        const QString shown = edit->text().isEmpty() ? edit->placeholderText() : QString();
        if (!shown.isEmpty() && lineEditTextWidth(edit) < edit->fontMetrics().horizontalAdvance(shown))
            return describe(w) + QStringLiteral(" shortens \"") + shown + QLatin1Char('"');
    }
    // A tool button that opens its menu at once draws the menu's arrow inside its own frame,
    // over the end of its title unless it has room for both.
    if (const auto* tool = qobject_cast<const QToolButton*>(w); tool && tool->menu() && tool->popupMode() == QToolButton::InstantPopup
                                                                    && !tool->text().isEmpty()
                                                                    && (tool->toolButtonStyle() != Qt::ToolButtonIconOnly || tool->icon().isNull())) {
        const int arrow = tool->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, tool);
        if (tool->width() < tool->sizeHint().width() + arrow)
            return describe(w) + QStringLiteral(" draws its menu arrow over \"") + tool->text() + QLatin1Char('"');
    }
    if (const auto* area = qobject_cast<const QAbstractScrollArea*>(w)) {
        if (area->horizontalScrollBar()->maximum() > 0)
            return describe(w) + QStringLiteral(" hides %1 px on its right").arg(area->horizontalScrollBar()->maximum());
        if (!mayScroll && area->verticalScrollBar()->maximum() > 0)
            return describe(w) + QStringLiteral(" hides %1 px below").arg(area->verticalScrollBar()->maximum());
    }
    return {};
}

// The widget and every widget shown inside it, except the rows of a list or table, which scroll
// by design. A scroll area other than a list scrolls only when `mayScroll`.
inline QString whatIsCut(const QWidget* w, bool mayScroll = false)
{
    if (!w)
        return QStringLiteral("no such widget");
    // Qt's own inner parts (a spin box's line edit, a scroll area's viewport) are judged by the
    // control they belong to.
    if (!w->objectName().startsWith(QLatin1String("qt_")))
        if (QString problem = whatIsCutInOne(w, mayScroll); !problem.isEmpty())
            return problem;
    if (qobject_cast<const QAbstractItemView*>(w))
        return {};
    for (const QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow() || !child->isVisible())
            continue;
        // A scroll area's own scroll bars and corner are its business.
        if (qobject_cast<const QScrollBar*>(child))
            continue;
        if (QString problem = whatIsCut(child, mayScroll); !problem.isEmpty())
            return problem;
    }
    return {};
}

// The text a button, menu item, check box or group box shows for its title: "&&" is one "&", and
// a lone "&" only marks the next letter as the keyboard mnemonic.
inline QString shownText(const QString& title)
{
    QString out;
    for (qsizetype i = 0; i < title.size(); ++i) {
        if (title[i] == QLatin1Char('&')) {
            if (i + 1 < title.size() && title[i + 1] == QLatin1Char('&'))
                out += title[++i];
            continue;
        }
        out += title[i];
    }
    return out;
}

// Saves what the window shows, for a person to look at.
inline void saveShot(QWidget* window, const QString& path)
{
    window->grab().save(path);
}

} // namespace LayoutCheck
