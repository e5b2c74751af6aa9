#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class MessageLabel;
class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

// Binds a section's controls to its view model: each control shows what the model reads, and
// passes each change on. refresh() (connected to the model's redraw) sets every control from the
// model again, so a refused or undone entry shows the stored value at once.
class SettingsBinder : public QObject {
    Q_OBJECT
public:
    explicit SettingsBinder(QObject* parent = nullptr);

    // A text written at every keystroke.
    void text(QLineEdit* edit, std::function<QString()> get, std::function<void(const QString&)> set);
    // A number read when the entry is committed (Return or leaving the field). With a field
    // message (MessageLabel::forField(), under the field) the refusal of what was typed there
    // shows in it rather than in the section's message.
    void number(QLineEdit* edit, std::function<QString()> get, std::function<void(const QString&)> set, MessageLabel* fieldMessage = nullptr);
    void toggle(QAbstractButton* button, std::function<bool()> get, std::function<void(bool)> set);
    void choice(QComboBox* box, std::function<int()> get, std::function<void(int)> set);
    void label(QLabel* label, std::function<QString()> get);
    void message(MessageLabel* label, std::function<QString()> get);
    // The section's own message: what went wrong, unless a field's message tells it.
    void sectionMessage(MessageLabel* label, std::function<QString()> get);
    void enabled(QWidget* widget, std::function<bool()> get);
    void visible(QWidget* widget, std::function<bool()> get);
    // Anything else to redo on refresh.
    void onRefresh(std::function<void()> redo);

public slots:
    void refresh();

private:
    // The refusal a field's message tells: the section's message while it is still the one the
    // field's last entry brought.
    QString refusalAt(const QLineEdit* edit) const;
    QString sectionText() const;

    std::vector<std::function<void()>> m_refreshers;
    bool m_refreshing = false;
    std::function<QString()> m_section;
    // The field with a message whose entry brought the section's message, and that message.
    const QLineEdit* m_refusedAt = nullptr;
    QString m_refusal;
};
