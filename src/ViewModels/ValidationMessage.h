#pragma once

#include <QString>
#include <functional>

// The message a view model shows about input that must be corrected. It goes away by itself as
// soon as the input is corrected: the view model sets it together with the check that found the
// fault, and calls recheck() whenever one of its fields changes. A message without a check (a
// failed save, a refused sign-in) stays until it is cleared or replaced.
//
//   m_message.set(QStringLiteral("Enter a category name."), [this] { return m_name.trimmed().isEmpty(); });
//   void setName(const QString& n) { m_name = n; if (m_message.recheck()) emit messageChanged(); }
class ValidationMessage {
public:
    // `stillWrong` answers whether the fault is still there; none keeps the message until cleared.
    void set(const QString& message, std::function<bool()> stillWrong = {});
    // Clears the message when its check passes now; true when it was cleared.
    bool recheck();
    void clear();

    const QString& text() const { return m_text; }
    bool isEmpty() const { return m_text.isEmpty(); }

private:
    QString m_text;
    std::function<bool()> m_stillWrong;
};
