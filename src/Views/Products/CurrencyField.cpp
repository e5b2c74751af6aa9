/*
 * Holds a stored amount and a line edit that shows it with two decimals in the field's locale, or
 * shows a text the host refused in its place. The edit's modified flag marks typing that has not
 * been committed; showValue and showRefused both clear it. commit emits textCommitted only for
 * text that differs from what was shown. The host may answer from its handler with setValue or
 * showRefused, and m_showsRefused, cleared before the emit, tells commit afterwards which of the
 * two happened.
 */
#include "Views/Products/CurrencyField.h"

#include "Utilities/LocaleNumber.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

CurrencyField::CurrencyField(const QString& title, QWidget* parent)
    : QWidget(parent), m_title(new QLabel(title, this)), m_edit(new QLineEdit(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_title);
    row->addWidget(m_edit);
    row->addStretch(1);
    m_title->setObjectName(QStringLiteral("currencyFieldTitle"));
    m_edit->setObjectName(QStringLiteral("currencyFieldEdit"));
    m_edit->setFixedWidth(100);
    m_edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_title->setBuddy(m_edit);
    setFocusProxy(m_edit);
    connect(m_edit, &QLineEdit::editingFinished, this, &CurrencyField::commit);
    showValue();
}

void CurrencyField::setTitleWidth(int width, int gap)
{
    layout()->setSpacing(gap);
    m_title->setMinimumWidth(width);
    m_title->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
}

void CurrencyField::setTitle(const QString& title)
{
    m_title->setText(title);
}

QString CurrencyField::title() const
{
    return m_title->text();
}

void CurrencyField::setValue(double value)
{
    // An unchanged amount leaves text being typed alone.
    if (value == m_value && m_edit->isModified())
        return;
    m_value = value;
    showValue();
}

void CurrencyField::showRefused(const QString& text)
{
    // The flag makes the next commit emit even if the corrected text happens to equal the
    // formatted stored amount.
    m_showsRefused = true;
    if (m_edit->text() != text)
        m_edit->setText(text);
    m_edit->setModified(false);
}

void CurrencyField::setLocale(const QLocale& locale)
{
    m_locale = locale;
    showValue();
}

void CurrencyField::showValue()
{
    m_showsRefused = false;
    // For example, 12.5 shows as 12.50 in a locale with a decimal point. m_value keeps its full
    // precision whatever the text shows.
    const QString text = LocaleNumber::fixed(m_value, 2, m_locale);
    if (m_edit->text() != text)
        m_edit->setText(text);
    // Text placed here is shown, not typed, so it must not count as pending input for commit or
    // setValue.
    m_edit->setModified(false);
}

void CurrencyField::commit()
{
    // Committing the shown text unchanged keeps the stored amount, which may hold more decimals;
    // typed over a refusal, the stored amount puts the field back.
    if (!m_edit->isModified() || (!m_showsRefused && m_edit->text() == LocaleNumber::fixed(m_value, 2, m_locale))) {
        m_edit->setModified(false);
        return;
    }
    m_edit->setModified(false);
    // The flag is cleared before the emit, so a showRefused call made inside the handler sets it
    // again, and the check below sees the refusal.
    m_showsRefused = false;
    emit textCommitted(m_edit->text());
    // Refused, the text stays as the host showed it.
    if (!m_showsRefused)
        showValue();
}
