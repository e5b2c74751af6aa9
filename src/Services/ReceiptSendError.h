#pragma once

#include "Utilities/DravikError.h"

// Why a receipt could not be handed to mail or messaging.
class ReceiptSendError : public DravikError {
public:
    enum class Kind { appUnavailable, invalidPhone, invalidEmail };

    // "The mail app" or "The messaging app".
    static ReceiptSendError appUnavailable(const QString& application);
    static ReceiptSendError invalidPhone();
    static ReceiptSendError invalidEmail();

    Kind kind() const { return m_kind; }

    // The samples the sheet's field shows as its prompt, and that the messages name.
    static QString sampleLocalNumber() { return QStringLiteral("024 123 4567"); }
    static QString sampleInternationalNumber() { return QStringLiteral("+233 24 123 4567"); }
    static QString sampleEmail() { return QStringLiteral("name@example.com"); }

private:
    ReceiptSendError(Kind kind, QString message) : DravikError(std::move(message)), m_kind(kind) {}
    Kind m_kind;
};
