#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <vector>

class QLineEdit;
class QPushButton;

// The on-screen keypad for amounts and quantities at the till. The text it edits belongs to the
// caller: either read text()/textChanged, or bind a line edit so the two stay in step. An empty
// label in a row leaves a gap. The keys take no keyboard focus: typing goes into the field.
class NumericKeypad : public QWidget {
    Q_OBJECT
public:
    static const QChar eraseKey;
    // The rows the checkout uses: 1 2 3 / 4 5 6 / 7 8 9 / . 0 ⌫. The "." key is the decimal
    // key: it shows and types the locale's decimal mark ("," in German), which the one reader of
    // typed amounts takes as a decimal and never as grouped thousands.
    static std::vector<QStringList> standardRows();

    // The text after pressing a key: ⌫ erases one character, the decimal key's mark appears once
    // (a leading one becomes "0" and the mark), and a lone "0" is replaced by the next key rather
    // than followed by it. Without a mark, the default locale's.
    static QString tap(const QString& text, const QString& key);
    static QString tap(const QString& text, const QString& key, const QString& decimalMark);
    // The same with `length` characters from `start` selected, as a key typed on the keyboard
    // treats them: the key replaces them (⌫ only removes them; the decimal mark takes their
    // place unless the rest already has one, and a mark that would lead comes as "0" and the
    // mark). Nothing selected: the rules above.
    static QString tap(const QString& text, const QString& key, const QString& decimalMark, qsizetype start, qsizetype length);

    explicit NumericKeypad(std::vector<QStringList> rows = standardRows(), QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    // Keeps the keypad and the line edit on the same text; a key pressed while the edit's text
    // is selected replaces the selection.
    void bindTo(QLineEdit* edit);

    // The most decimals the text takes (2 for cash: whole pesewas): a key that would make more is
    // not taken. Erasing always is. Negative: no limit (the default).
    void setMaxDecimals(int places) { m_maxDecimals = places; }
    // The digits after the text's decimal mark ("." or the locale's).
    static int decimalsIn(const QString& text, const QString& decimalMark);

    // Off: keys only announce themselves through keyPressed and the text is left alone (a
    // screen with its own key rule, such as PIN entry, which also replaces a selection).
    void setEditsText(bool edits) { m_editsText = edits; }

    // Presses a key as a click would.
    void press(const QString& key);
    QPushButton* keyButton(const QString& key) const;
    // objectName of a key's button: "keypadKey_" + the key, with "erase" and "point" for ⌫ and ".".
    static QString keyObjectName(const QString& key);

signals:
    void textChanged(const QString& text);
    void keyPressed(const QString& key);

protected:
    void changeEvent(QEvent* event) override;

private:
    // The decimal key's mark: the keypad's locale's.
    QString decimalMark() const;
    void labelDecimalKey();

    std::vector<QStringList> m_rows;
    QString m_text;
    QLineEdit* m_bound = nullptr;
    bool m_editsText = true;
    int m_maxDecimals = -1;
};
