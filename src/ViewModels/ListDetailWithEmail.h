#pragma once

#include "ViewModels/ListDetailViewModel.h"
#include "ViewModels/TypedEmail.h"

// A list-and-detail screen whose records carry an e-mail address (customers, suppliers): the
// address goes into the record with the next save, and only when it is nothing or a plain address;
// until other text is corrected, saves are refused with TypedEmail::message(), which the e-mail
// field tells under itself from the first refused save until it is corrected. T has email() and
// setEmail(). Compiled once per T like ListDetailOf<T>: the screen's header declares
// `extern template class ListDetailWithEmail<T>;`, its source `template class ListDetailWithEmail<T>;`.
template <class T> class ListDetailWithEmail : public ListDetailOf<T> {
public:
    static inline const QString emailField = QStringLiteral("email");
    // The e-mail field's label.
    static inline const QString emailTitle = QStringLiteral("Email");

    void setEmail(const QString& text);
    // What the e-mail field shows: text refused as an address, else the stored address.
    QString emailFieldText() const;
    std::optional<RefusedField> refusedField() const override;
    QString fieldMessage(const QString& field) const override;

protected:
    using ListDetailOf<T>::ListDetailOf;

    // A text that is no plain address never reaches the store (nor a mail program later).
    QString checkBeforeSave() const override;
    void takeHeldText() override;
    void forgetHeldText() override
    {
        m_typedEmail.reset();
        m_emailTold = false;
    }
    bool holdsText() const override { return m_typedEmail.isTyped(); }
    void saveRefused() override { m_emailTold = m_typedEmail.isRefused(); }
    bool toldAtAField(const QString& message) const override;
    void dropRefusedText(const QString& record, std::vector<EditsInPlace::Dropped>& dropped) override
    {
        if (!m_typedEmail.isRefused())
            return;
        dropped.push_back({record, emailTitle, m_typedEmail.fieldText(QString()), TypedEmail::message()});
        forgetHeldText();
    }

private:
    TypedEmail m_typedEmail;
    // A save was refused for the address typed, still refused: the field tells it.
    bool m_emailTold = false;
};

template <class T> void ListDetailWithEmail<T>::setEmail(const QString& text)
{
    if (!this->selected())
        return;
    m_typedEmail.type(text);
    if (m_emailTold && !m_typedEmail.isRefused()) {
        m_emailTold = false;
        this->refusalTaken();
        return;
    }
    this->recheckError();
}

template <class T> QString ListDetailWithEmail<T>::fieldMessage(const QString& field) const
{
    if (field == emailField)
        return m_emailTold ? TypedEmail::message() : QString();
    return ListDetailOf<T>::fieldMessage(field);
}

template <class T> bool ListDetailWithEmail<T>::toldAtAField(const QString& message) const
{
    return (m_emailTold && message == TypedEmail::message()) || ListDetailOf<T>::toldAtAField(message);
}

template <class T> QString ListDetailWithEmail<T>::emailFieldText() const
{
    const T* record = this->selected();
    return m_typedEmail.fieldText(record ? record->email() : QString());
}

template <class T> QString ListDetailWithEmail<T>::checkBeforeSave() const
{
    return m_typedEmail.isRefused() ? TypedEmail::message() : ListDetailOf<T>::checkBeforeSave();
}

template <class T> std::optional<RefusedField> ListDetailWithEmail<T>::refusedField() const
{
    if (m_typedEmail.isRefused())
        return RefusedField{emailField};
    return ListDetailOf<T>::refusedField();
}

template <class T> void ListDetailWithEmail<T>::takeHeldText()
{
    if (const std::optional<QString> email = m_typedEmail.accepted())
        this->edit([&](T& record) { record.setEmail(*email); }, false);
}
