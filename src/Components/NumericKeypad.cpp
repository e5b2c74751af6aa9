/*
 * Implements the till keypad. Static tap() rules turn a text and a key into the next text, and the
 * widget applies them. Each click goes through press(), which announces the key, reads the bound
 * line edit's current text and selection, and computes the next text. It drops that text if it
 * would exceed the decimal limit, and otherwise stores it through setText(), which pushes it back
 * to the edit. The decimal key's label follows the widget's locale.
 */
#include "Components/NumericKeypad.h"

#include <QEvent>
#include <QGridLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTextBoundaryFinder>
#include <algorithm>

const QChar NumericKeypad::eraseKey = QChar(0x232B);

std::vector<QStringList> NumericKeypad::standardRows()
{
    return {
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")},
        {QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6")},
        {QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9")},
        {QStringLiteral("."), QStringLiteral("0"), QString(eraseKey)},
    };
}

// Uses the default QLocale's decimal point, not the widget's own locale.
QString NumericKeypad::tap(const QString& text, const QString& key) { return tap(text, key, QLocale().decimalPoint()); }

QString NumericKeypad::tap(const QString& text, const QString& key, const QString& decimalMark)
{
    if (key == QString(eraseKey)) {
        if (text.isEmpty())
            return text;
        // Remove one whole character as a person sees it: a surrogate pair, or a letter with its
        // combining marks, goes at once.
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        finder.toEnd();
        // Stepping back from the end gives the start of the last grapheme, and a negative result
        // empties the text: "1" followed by "e" and a combining accent becomes "1".
        const qsizetype start = finder.toPreviousBoundary();
        return text.left(start < 0 ? 0 : start);
    }
    if (key == QLatin1String(".")) {
        // A second decimal key is ignored: "12,5" stays "12,5" when the mark is ",".
        if (text.contains(decimalMark))
            return text;
        if (text.isEmpty())
            return QStringLiteral("0") + decimalMark;
        return text + decimalMark;
    }
    // A lone zero is replaced: "0" then "7" gives "7", and "0" then "0" gives "0" again. Any other
    // text is appended to: "10" then "0" gives "100".
    if (text == QLatin1String("0"))
        return key;
    return text + key;
}

QString NumericKeypad::tap(const QString& text, const QString& key, const QString& decimalMark, qsizetype start, qsizetype length)
{
    // Clamping keeps a selection inside the text: start 10 in "12" becomes 2 with length 0, which
    // falls back to the plain rules.
    start = std::clamp<qsizetype>(start, 0, text.size());
    length = std::clamp<qsizetype>(length, 0, text.size() - start);
    if (length == 0)
        return tap(text, key, decimalMark);
    const QString before = text.left(start);
    const QString after = text.mid(start + length);
    if (key == QString(eraseKey))
        return before + after;
    // Up to the end: what is left before it takes the key as the keypad always does.
    if (after.isEmpty())
        return tap(before, key, decimalMark);
    if (key != QLatin1String("."))
        return before + key + after;
    // If a mark remains outside the selection, the decimal key only removes the selection: "1.25"
    // with "2" selected gives "1.5".
    if (before.contains(decimalMark) || after.contains(decimalMark))
        return before + after;
    // A selection at the start takes a leading zero: "25" with "2" selected and the decimal key
    // gives "0.5".
    return (before.isEmpty() ? QStringLiteral("0") : before) + decimalMark + after;
}

QString NumericKeypad::keyObjectName(const QString& key)
{
    if (key == QString(eraseKey))
        return QStringLiteral("keypadKey_erase");
    if (key == QLatin1String("."))
        return QStringLiteral("keypadKey_point");
    return QStringLiteral("keypadKey_") + key;
}

NumericKeypad::NumericKeypad(std::vector<QStringList> rows, QWidget* parent) : QWidget(parent), m_rows(std::move(rows))
{
    setObjectName(QStringLiteral("numericKeypad"));
    auto* grid = new QGridLayout(this);
    grid->setSpacing(8);
    grid->setContentsMargins(0, 0, 0, 0);
    QFont keyFont = font();
    keyFont.setBold(true);
    keyFont.setPointSizeF(keyFont.pointSizeF() * 1.4);
    // Empty labels are skipped but keep their column, which leaves a gap in the grid.
    for (int r = 0; r < int(m_rows.size()); ++r) {
        const QStringList& row = m_rows[std::size_t(r)];
        for (int c = 0; c < row.size(); ++c) {
            const QString key = row.at(c);
            if (key.isEmpty())
                continue;
            auto* button = new QPushButton(key, this);
            button->setObjectName(keyObjectName(key));
            button->setFont(keyFont);
            button->setMinimumHeight(50);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            button->setAutoDefault(false);
            // Because the key takes no focus, a click leaves the caret and selection in the bound
            // field, where press() reads them.
            button->setFocusPolicy(Qt::NoFocus);
            if (key == QString(eraseKey))
                button->setAccessibleName(tr("Delete"));
            // The key is captured by value, so the decimal button still presses "." after its
            // label is changed to the locale's mark.
            connect(button, &QPushButton::clicked, this, [this, key] { press(key); });
            grid->addWidget(button, r, c);
        }
    }
    // Relabels the "." button with the locale's mark; its object name and the key it presses stay
    // ".".
    labelDecimalKey();
}

QString NumericKeypad::decimalMark() const { return locale().decimalPoint(); }

void NumericKeypad::labelDecimalKey()
{
    if (QPushButton* point = keyButton(QStringLiteral(".")))
        point->setText(decimalMark());
}

void NumericKeypad::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange)
        labelDecimalKey();
}

void NumericKeypad::setText(const QString& text)
{
    // The equality check ends the round trip between setText() and the bound edit's textChanged.
    if (text == m_text)
        return;
    m_text = text;
    // Writes into the edit only when the text differs, so text that came from the edit is not
    // written back.
    if (m_bound && m_bound->text() != text)
        m_bound->setText(text);
    emit textChanged(m_text);
}

void NumericKeypad::bindTo(QLineEdit* edit)
{
    m_bound = edit;
    if (!edit)
        return;
    // Adopts the edit's text without emitting textChanged.
    m_text = edit->text();
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& t) { setText(t); });
    // Clears the binding when the edit is destroyed, so press() never reads a deleted edit; the
    // comparison leaves a later binding in place.
    connect(edit, &QObject::destroyed, this, [this, edit] {
        if (m_bound == edit)
            m_bound = nullptr;
    });
}

int NumericKeypad::decimalsIn(const QString& text, const QString& decimalMark)
{
    // Takes whichever comes later, a "." or the locale's mark, then counts the digits right after
    // it: "12,345" with "," gives 3, and "12." gives 0.
    qsizetype mark = text.lastIndexOf(QLatin1Char('.'));
    if (!decimalMark.isEmpty())
        mark = std::max(mark, text.lastIndexOf(decimalMark));
    if (mark < 0)
        return 0;
    int digits = 0;
    for (qsizetype i = mark + 1; i < text.size() && text.at(i).isDigit(); ++i)
        ++digits;
    return digits;
}

void NumericKeypad::press(const QString& key)
{
    // keyPressed goes out even when the text is not edited or the key is later refused.
    emit keyPressed(key);
    if (!m_editsText)
        return;
    QString next;
    // The edit is read again first, so the key applies to any text typed on the keyboard.
    if (m_bound)
        m_text = m_bound->text();
    // What is selected in the field goes with the key, as with a key typed.
    if (m_bound && m_bound->hasSelectedText())
        next = tap(m_text, key, decimalMark(), m_bound->selectionStart(), m_bound->selectionLength());
    else
        next = tap(m_text, key, decimalMark());
    // The limit is checked on the result: with 2 decimals, "1.25" plus "3" gives "1.253", which
    // has 3, so it is dropped and the text stays unchanged. Erasing is never blocked.
    if (m_maxDecimals >= 0 && key != QString(eraseKey) && decimalsIn(next, decimalMark()) > m_maxDecimals)
        return;
    setText(next);
}

// Found by object name, so "." finds the decimal key whatever its label shows.
QPushButton* NumericKeypad::keyButton(const QString& key) const { return findChild<QPushButton*>(keyObjectName(key)); }
