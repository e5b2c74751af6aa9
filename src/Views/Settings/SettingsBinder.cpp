#include "Views/Settings/SettingsBinder.h"

#include "Components/MessageLabel.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

SettingsBinder::SettingsBinder(QObject* parent) : QObject(parent) {}

void SettingsBinder::refresh()
{
    // Setting a control from the model must not write it back.
    m_refreshing = true;
    for (const auto& r : m_refreshers)
        r();
    m_refreshing = false;
}

void SettingsBinder::onRefresh(std::function<void()> redo) { m_refreshers.push_back(std::move(redo)); }

void SettingsBinder::text(QLineEdit* edit, std::function<QString()> get, std::function<void(const QString&)> set)
{
    QPointer<QLineEdit> e(edit);
    onRefresh([e, get] {
        if (e && e->text() != get())
            e->setText(get());
    });
    connect(edit, &QLineEdit::textEdited, this, [this, set](const QString& t) {
        if (!m_refreshing)
            set(t);
    });
}

void SettingsBinder::number(QLineEdit* edit, std::function<QString()> get, std::function<void(const QString&)> set, MessageLabel* fieldMessage)
{
    QPointer<QLineEdit> e(edit);
    onRefresh([e, get] {
        // Typing in progress is left alone until it is committed.
        if (e && !e->isModified() && e->text() != get())
            e->setText(get());
    });
    if (fieldMessage) {
        QPointer<MessageLabel> m(fieldMessage);
        onRefresh([this, e, m] {
            if (m)
                m->setMessage(refusalAt(e));
        });
    }
    connect(edit, &QLineEdit::editingFinished, this, [this, e, set, hasMessage = fieldMessage != nullptr] {
        if (m_refreshing || !e || !e->isModified())
            return;
        e->setModified(false);
        set(e->text());
        m_refusal = sectionText();
        m_refusedAt = hasMessage && !m_refusal.isEmpty() ? e.data() : nullptr;
        // A refused entry, or one the model shows in its own form, shows the stored value.
        refresh();
    });
}

QString SettingsBinder::sectionText() const { return m_section ? m_section() : QString(); }

QString SettingsBinder::refusalAt(const QLineEdit* edit) const
{
    return edit && edit == m_refusedAt && sectionText() == m_refusal ? m_refusal : QString();
}

void SettingsBinder::toggle(QAbstractButton* button, std::function<bool()> get, std::function<void(bool)> set)
{
    QPointer<QAbstractButton> b(button);
    onRefresh([b, get] {
        if (b && b->isChecked() != get())
            b->setChecked(get());
    });
    connect(button, &QAbstractButton::toggled, this, [this, set](bool on) {
        if (!m_refreshing)
            set(on);
    });
}

void SettingsBinder::choice(QComboBox* box, std::function<int()> get, std::function<void(int)> set)
{
    QPointer<QComboBox> c(box);
    onRefresh([c, get] {
        if (c && c->currentIndex() != get())
            c->setCurrentIndex(get());
    });
    connect(box, &QComboBox::activated, this, [this, set](int index) {
        if (!m_refreshing)
            set(index);
    });
}

void SettingsBinder::label(QLabel* label, std::function<QString()> get)
{
    QPointer<QLabel> l(label);
    onRefresh([l, get] {
        if (l && l->text() != get())
            l->setText(get());
    });
}

void SettingsBinder::message(MessageLabel* label, std::function<QString()> get)
{
    QPointer<MessageLabel> l(label);
    onRefresh([l, get] {
        if (l)
            l->setMessage(get());
    });
}

void SettingsBinder::sectionMessage(MessageLabel* label, std::function<QString()> get)
{
    m_section = std::move(get);
    QPointer<MessageLabel> l(label);
    onRefresh([this, l] {
        const QString text = sectionText();
        if (l)
            l->setMessage(m_refusedAt && text == m_refusal ? QString() : text);
    });
}

void SettingsBinder::enabled(QWidget* widget, std::function<bool()> get)
{
    QPointer<QWidget> w(widget);
    onRefresh([w, get] {
        if (w)
            w->setEnabled(get());
    });
}

void SettingsBinder::visible(QWidget* widget, std::function<bool()> get)
{
    QPointer<QWidget> w(widget);
    onRefresh([w, get] {
        if (w)
            w->setVisible(get());
    });
}
