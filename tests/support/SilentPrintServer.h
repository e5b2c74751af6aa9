#pragma once

// A print server that takes the connection and never answers: a TCP port on this machine that
// listens but never reads (the system completes the connections; nobody serves them), as a print
// server does that hangs. While it lives, CUPS_SERVER names it, so the CUPS command-line clients
// (and anything else asking CUPS) wait for it; the variable is put back after.

#include <QByteArray>
#include <QString>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

class SilentPrintServer {
public:
    SilentPrintServer() : m_previous(qgetenv("CUPS_SERVER")), m_hadPrevious(qEnvironmentVariableIsSet("CUPS_SERVER"))
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        if (m_socket < 0)
            return;
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof(address);
        if (::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(m_socket, 128) != 0
            || ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        qputenv("CUPS_SERVER", serverName().toLatin1());
    }
    ~SilentPrintServer()
    {
        if (m_hadPrevious)
            qputenv("CUPS_SERVER", m_previous);
        else
            qunsetenv("CUPS_SERVER");
        if (m_socket >= 0)
            ::close(m_socket);
    }
    SilentPrintServer(const SilentPrintServer&) = delete;
    SilentPrintServer& operator=(const SilentPrintServer&) = delete;

    bool listening() const { return m_port != 0; }
    QString serverName() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }

private:
    QByteArray m_previous;
    bool m_hadPrevious;
    int m_socket = -1;
    quint16 m_port = 0;
};
