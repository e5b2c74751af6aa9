/*
 * Routes Qt log messages while an instance lives: construction installs a handler that appends
 * each non-debug message to it as "category: message", and destruction restores the previous
 * handler.
 */
#include "support/LogCapture.h"

namespace {
LogCapture* activeLogCapture = nullptr;
}

LogCapture::LogCapture() : m_previous(qInstallMessageHandler(&LogCapture::collect)) { activeLogCapture = this; }

LogCapture::~LogCapture()
{
    activeLogCapture = nullptr;
    qInstallMessageHandler(m_previous);
}

void LogCapture::collect(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (activeLogCapture && type != QtDebugMsg)
        activeLogCapture->m_lines << QString::fromUtf8(context.category ? context.category : "default") + QStringLiteral(": ") + message;
}
