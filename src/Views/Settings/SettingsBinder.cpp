/*
 * Keeps settings controls and a model in step. Each binding method registers a closure that copies
 * the model's value into its control, and connects the control's user signal to the setter.
 * refresh() runs the closures in the order they were registered, with m_refreshing set so that
 * control updates are not sent back. Controls are held by QPointer, so a closure whose control was
 * deleted does nothing.
 */
#include "Views/Settings/SettingsBinder.h"

#include "Components/MessageLabel.h"
#include "Components/RefusedFieldFocus.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <algorithm>

SettingsBinder::SettingsBinder(QObject* parent) : QObject(parent) {}

void SettingsBinder::refresh()
{
    // Setting a control from the model must not write it back.
    m_refreshing = true;
    for (const auto& r : m_refreshers)
        r();
    m_refreshing = false;
}

// Closures are only ever appended, and refresh runs them in that order.
void SettingsBinder::onRefresh(std::function<void()> redo) { m_refreshers.push_back(std::move(redo)); }

void SettingsBinder::text(QLineEdit* edit, std::function<QString()> get, std::function<void(const QString&)> set)
{
    QPointer<QLineEdit> e(edit);
    onRefresh([e, get] {
        // Only a differing text is written. When the model holds what was typed, a refresh after a
        // keystroke leaves the cursor alone.
        if (e && e->text() != get())
            e->setText(get());
    });
    // textEdited fires for the user's edits only, not for setText.
    connect(edit, &QLineEdit::textEdited, this, [this, set](const QString& t) {
        if (!m_refreshing)
            set(t);
    });
}

void SettingsBinder::number(QLineEdit* edit, const QString& field, std::function<QString()> get, std::function<void(const QString&)> set,
                            MessageLabel* fieldMessage)
{
    QPointer<QLineEdit> e(edit);
    // This entry lets focusField find the field by its name.
    m_numbers.emplace_back(field, e);
    onRefresh([e, get] {
        // Typing in progress is left alone until it is committed.
        if (e && !e->isModified() && e->text() != get())
            e->setText(get());
    });
    if (fieldMessage) {
        QPointer<MessageLabel> m(fieldMessage);
        // Only the first field to use a label registers its closure, so a label shared by a row is
        // set once per refresh.
        const bool firstOfItsLabel = std::none_of(m_fieldLabels.begin(), m_fieldLabels.end(), [m](const auto& f) { return f.second == m; });
        m_fieldLabels.emplace_back(field, m);
        // A label shared by the fields of a row tells the first refusal among them.
        if (firstOfItsLabel)
            onRefresh([this, m] {
                if (!m)
                    return;
                QString told;
                // The first non-empty message among the label's fields, in binding order, wins.
                // For example, if A has none and B has "too large", the label shows B's message.
                for (const auto& [name, label] : m_fieldLabels)
                    if (label == m && told.isEmpty() && m_fieldMessage)
                        told = m_fieldMessage(name);
                m->setMessage(told);
            });
    }
    connect(edit, &QLineEdit::editingFinished, this, [this, e, set] {
        // editingFinished can fire both on Return and on leaving the field. The isModified check
        // lets only the first of these commit.
        if (m_refreshing || !e || !e->isModified())
            return;
        // The flag is cleared before refresh so the number's closure, which skips modified fields,
        // writes the model's value back.
        e->setModified(false);
        set(e->text());
        // The model's own form of the value, or the text it refused.
        refresh();
    });
}

void SettingsBinder::focusField(const QString& field)
{
    for (const auto& [name, edit] : m_numbers)
        if (name == field)
            RefusedFieldFocus::give(edit);
}

void SettingsBinder::toggle(QAbstractButton* button, std::function<bool()> get, std::function<void(bool)> set)
{
    QPointer<QAbstractButton> b(button);
    onRefresh([b, get] {
        if (b && b->isChecked() != get())
            b->setChecked(get());
    });
    // Together with the flag, this keeps the setter from running when refresh itself checks the
    // button.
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
    // activated fires only for the user's choices, not for setCurrentIndex.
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
        // The message is set at every refresh, even when it has not changed.
        if (l)
            l->setMessage(get());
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
