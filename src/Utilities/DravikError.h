#pragma once

#include <QString>
#include <exception>
#include <string>

// Base of every error the services report. The message is what the user sees.
class DravikError : public std::exception {
public:
    explicit DravikError(QString message) : m_message(std::move(message)), m_utf8(m_message.toStdString()) {}
    const QString& message() const noexcept { return m_message; }
    // The message in the system's own words, naming no outside program and quoting none of its
    // text (a print client's failure): the message itself where it has none of them.
    const QString& plainMessage() const noexcept { return m_plain.isEmpty() ? m_message : m_plain; }
    const char* what() const noexcept override { return m_utf8.c_str(); }

protected:
    DravikError(QString message, QString plain) : DravikError(std::move(message)) { m_plain = std::move(plain); }

private:
    QString m_message;
    QString m_plain;
    std::string m_utf8;
};
