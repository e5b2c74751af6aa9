/*
 * Holds a message and an optional check. recheck clears the message only when a check exists and
 * it now reports the fault gone, and an empty message drops its check.
 */
#include "ViewModels/ValidationMessage.h"

void ValidationMessage::set(const QString& message, std::function<bool()> stillWrong)
{
    m_text = message;
    m_stillWrong = message.isEmpty() ? std::function<bool()>() : std::move(stillWrong);
}

bool ValidationMessage::recheck()
{
    if (m_text.isEmpty() || !m_stillWrong || m_stillWrong())
        return false;
    clear();
    return true;
}

void ValidationMessage::clear()
{
    m_text.clear();
    m_stillWrong = nullptr;
}
