#pragma once

// The X server's word that the window was destroyed (DestroyNotify), handed to the application's
// native event filters as the xcb platform hands them.

#include <QAbstractEventDispatcher>
#include <QByteArray>
#include <QWidget>
#include <cstring>

inline void tellWindowDestroyed(QWidget& window)
{
    // xcb_destroy_notify_event_t: the type, a pad byte, the sequence, the window the event came
    // to, the window destroyed.
    unsigned char event[32] = {17};
    const quint32 id = quint32(window.winId());
    std::memcpy(event + 4, &id, sizeof id);
    std::memcpy(event + 8, &id, sizeof id);
    qintptr result = 0;
    QAbstractEventDispatcher::instance()->filterNativeEvent(QByteArrayLiteral("xcb_generic_event_t"), event, &result);
}
