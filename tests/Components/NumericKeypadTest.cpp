/*
 * Checks the keypad's static tap rule on its own, then the widget that applies it to a bound line
 * edit. pressAll folds a key list through tap, so each case gives start text, keys and the text
 * they must leave. The view tests click real buttons, found by key text or object name, and repeat
 * under a switched locale to see the decimal mark follow it.
 */
#include "Components/NumericKeypad.h"
#include "Utilities/LocaleSwitch.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace {

const QString kErase = QString(NumericKeypad::eraseKey);

struct KeyCase {
    QString start;
    QStringList keys;
    QString expected;
};

QString pressAll(QString text, const QStringList& keys)
{
    for (const QString& k : keys)
        text = NumericKeypad::tap(text, k);
    return text;
}

} // namespace

TEST(NumericKeypadRule, KeySequencesGiveTheExpectedText)
{
    // A decimal first gives 0., a second decimal is ignored so 1.5 stays, a leading zero gives way
    // to the next digit but two zeros stay one, and erase on 0. leaves 0. The last two cases need
    // one erase to drop everything after the 1.
    const std::vector<KeyCase> cases{
        {"", {"."}, "0."},
        {"", {"0", "5"}, "5"},
        {"", {"0", "0"}, "0"},
        {"", {"1", ".", "5", "."}, "1.5"},
        {"", {kErase}, ""},
        {"", {"1", "0", "0"}, "100"},
        {"", {"0", "."}, "0."},
        {"0.", {kErase}, "0"},
        {"0", {"7"}, "7"},
        {"12.", {"3", "4", "5"}, "12.345"},
        {QString::fromUtf8("1\xF0\x9F\x98\x80"), {kErase}, "1"},
        {QStringLiteral("1e\u0301"), {kErase}, "1"},  // a letter with its combining accent
    };
    for (const auto& c : cases)
        EXPECT_EQ(pressAll(c.start, c.keys), c.expected) << c.start.toStdString() << " + " << c.keys.join(' ').toStdString();
}

TEST(NumericKeypadView, ClickingKeysEditsTheBoundField)
{
    QLineEdit field;
    NumericKeypad keypad;
    keypad.bindTo(&field);
    for (const char* key : {"2", ".", "5", "0"})
        QTest::mouseClick(keypad.keyButton(QString::fromLatin1(key)), Qt::LeftButton);
    EXPECT_EQ(field.text(), QStringLiteral("2.50"));
    QTest::mouseClick(keypad.findChild<QPushButton*>(QStringLiteral("keypadKey_erase")), Qt::LeftButton);
    EXPECT_EQ(field.text(), QStringLiteral("2.5"));
    EXPECT_EQ(keypad.text(), QStringLiteral("2.5"));

    // Typing in the field and then pressing a key continues from what was typed.
    field.setText(QStringLiteral("0"));
    // The keypad continues from the field's current text, not its own last value, so the typed 0
    // is replaced by 9 like any leading zero.
    keypad.press(QStringLiteral("9"));
    EXPECT_EQ(field.text(), QStringLiteral("9"));
}

TEST(NumericKeypadView, ShowsTheTwelveStandardKeysInRows)
{
    NumericKeypad keypad;
    const auto buttons = keypad.findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 12);
    ASSERT_NE(keypad.keyButton(QStringLiteral(".")), nullptr);
    EXPECT_EQ(keypad.keyButton(kErase)->text(), kErase);
    EXPECT_GE(keypad.keyButton(QStringLiteral("5"))->minimumHeight(), 50);
}

TEST(NumericKeypadView, TheDecimalKeyShowsAndTypesTheLocalesMark)
{
    struct Case {
        bool german;
        QString mark;
    };
    for (const Case& c : {Case{false, QStringLiteral(".")}, Case{true, QStringLiteral(",")}}) {
        std::optional<LocaleSwitch> german;
        if (c.german)
            german.emplace();
        QLineEdit field;
        NumericKeypad keypad;
        keypad.bindTo(&field);
        // The decimal button is still found by the key text "." while its label shows the locale's
        // mark, and the second decimal in the clicked sequence is ignored.
        EXPECT_EQ(keypad.keyButton(QStringLiteral("."))->text(), c.mark);
        for (const char* key : {"1", ".", "2", "5", ".", "0"})
            QTest::mouseClick(keypad.keyButton(QString::fromLatin1(key)), Qt::LeftButton);
        EXPECT_EQ(field.text(), QStringLiteral("1") + c.mark + QStringLiteral("250"));
        EXPECT_EQ(NumericKeypad::tap(QString(), QStringLiteral(".")), QStringLiteral("0") + c.mark);
    }
}
