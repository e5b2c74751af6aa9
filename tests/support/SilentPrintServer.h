#pragma once

// Print servers for the CUPS command-line clients (and anything else asking CUPS) while they live,
// named by CUPS_SERVER; the variable is put back after.
// - SilentPrintServer takes the connection and never answers: a TCP port on this machine that
//   listens but never reads (the system completes the connections; nobody serves them), as a
//   print server does that hangs.
// - NoPrintServer is none: a socket nobody listens on, as on a computer where none runs.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// CUPS_SERVER names `server` while it lives.
class CupsServerVariable {
public:
    CupsServerVariable() : m_previous(qgetenv("CUPS_SERVER")), m_hadPrevious(qEnvironmentVariableIsSet("CUPS_SERVER")) {}
    ~CupsServerVariable()
    {
        if (m_hadPrevious)
            qputenv("CUPS_SERVER", m_previous);
        else
            qunsetenv("CUPS_SERVER");
    }
    CupsServerVariable(const CupsServerVariable&) = delete;
    CupsServerVariable& operator=(const CupsServerVariable&) = delete;
    void name(const QByteArray& server) { qputenv("CUPS_SERVER", server); }

private:
    QByteArray m_previous;
    bool m_hadPrevious;
};

class SilentPrintServer {
public:
    SilentPrintServer()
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
        m_variable.name(serverName().toLatin1());
    }
    ~SilentPrintServer()
    {
        if (m_socket >= 0)
            ::close(m_socket);
    }
    SilentPrintServer(const SilentPrintServer&) = delete;
    SilentPrintServer& operator=(const SilentPrintServer&) = delete;

    bool listening() const { return m_port != 0; }
    QString serverName() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }

private:
    CupsServerVariable m_variable;
    int m_socket = -1;
    quint16 m_port = 0;
};

class NoPrintServer {
public:
    NoPrintServer() { m_variable.name(QFile::encodeName(m_dir.filePath(QStringLiteral("cups.sock")))); }

private:
    QTemporaryDir m_dir;
    CupsServerVariable m_variable;
};
