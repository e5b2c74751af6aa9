#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <utility>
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
    // A number read when the entry is committed (Return or leaving the field); `field` is the
    // name the section's model gives it when it refuses what was typed. With a field message
    // (MessageLabel::forField(), under the field) that refusal shows there rather than in the
    // section's message; fields of one row may share one.
    void number(QLineEdit* edit, const QString& field, std::function<QString()> get, std::function<void(const QString&)> set,
                MessageLabel* fieldMessage = nullptr);
    void toggle(QAbstractButton* button, std::function<bool()> get, std::function<void(bool)> set);
    void choice(QComboBox* box, std::function<int()> get, std::function<void(int)> set);
    void label(QLabel* label, std::function<QString()> get);
    void message(MessageLabel* label, std::function<QString()> get);
    // The message the section's model holds for a field by its name (empty when none).
    void fieldMessages(std::function<QString(const QString&)> of) { m_fieldMessage = std::move(of); }
    void enabled(QWidget* widget, std::function<bool()> get);
    void visible(QWidget* widget, std::function<bool()> get);
    // Anything else to redo on refresh.
    void onRefresh(std::function<void()> redo);

public slots:
    void refresh();
    // Gives the keyboard to the number field of that name (leaving was refused for its text).
    void focusField(const QString& field);

private:
    std::vector<std::function<void()>> m_refreshers;
    std::vector<std::pair<QString, QPointer<QLineEdit>>> m_numbers;
    // The fields whose refusals show under them, each with the message label it shows in.
    std::vector<std::pair<QString, QPointer<MessageLabel>>> m_fieldLabels;
    bool m_refreshing = false;
    std::function<QString(const QString&)> m_fieldMessage;
};
