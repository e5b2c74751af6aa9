#pragma once

#include <QString>
#include <exception>
#include <string>

// Base of every error the services report. The message is what the user sees.
class DravikError : public std::exception {
public:
    explicit DravikError(QString message) : m_message(std::move(message)), m_utf8(m_message.toStdString()) {}
    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    std::string m_utf8;
};
