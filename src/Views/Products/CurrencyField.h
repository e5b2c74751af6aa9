#pragma once

#include <QLocale>
#include <QWidget>

class QLabel;
class QLineEdit;

// A labelled money entry row: the title at the left, then a right-aligned number field without
// a currency symbol right after it. Shows two decimals in the locale; typed text goes to the host
// when the entry is committed (Return or leaving the field), and the field then shows the value
// the host gives it, or the text the host refused (showRefused()) until it is corrected.
class CurrencyField : public QWidget {
    Q_OBJECT
public:
    explicit CurrencyField(const QString& title = QString(), QWidget* parent = nullptr);

    void setTitle(const QString& title);
    // Lines the field up with the other fields of a form whose labels take this width.
    void setTitleWidth(int width, int gap);
    QString title() const;
    void setValue(double value);
    // Shows text the host refused in place of the value, to be corrected.
    void showRefused(const QString& text);
    double value() const { return m_value; }
    void setLocale(const QLocale& locale);
    QLineEdit* lineEdit() const { return m_edit; }
    // Commits typed text that has not been committed yet.
    void commit();

signals:
    // The user committed typed text, for the host to read.
    void textCommitted(const QString& text);

private:
    void showValue();

    QLabel* m_title;
    QLineEdit* m_edit;
    double m_value = 0;
    bool m_showsRefused = false;
    QLocale m_locale;
};
