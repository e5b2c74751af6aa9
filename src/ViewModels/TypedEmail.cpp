/*
 * Decides whether text typed into an e-mail field may go into the record. The text may go in when
 * it is blank once trimmed, or when ReceiptSending::isEmail accepts it.
 */
#include "ViewModels/TypedEmail.h"

#include "Services/ReceiptSendError.h"
#include "Services/ReceiptSending.h"

namespace {

bool typedEmailFits(const QString& text)
{
    return text.trimmed().isEmpty() || ReceiptSending::isEmail(text);
}

} // namespace

bool TypedEmail::isRefused() const
{
    return m_typed && !typedEmailFits(*m_typed);
}

std::optional<QString> TypedEmail::accepted() const
{
    return m_typed && typedEmailFits(*m_typed) ? m_typed : std::nullopt;
}

QString TypedEmail::message()
{
    return ReceiptSendError::invalidEmail().message();
}
