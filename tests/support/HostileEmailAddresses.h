#pragma once

#include <QStringList>

// Addresses that would carry more than an address into a mail program: the one that attached a
// local file to a draft, and its variants with a comma, a quote, a blank, a line break and angle
// brackets, plus headers and options in disguise. None is a plain address.
inline QStringList hostileEmailAddresses()
{
    return {
        QStringLiteral("shop@example.com',attachment='/any/local/file',x='"),
        QStringLiteral("shop@example.com,attachment=/any/local/file"),
        QStringLiteral("shop@example.com,x@example.org"),
        QStringLiteral("shop@example.com'"),
        QStringLiteral("\"shop\"@example.com"),
        QStringLiteral("shop@example.com\"attachment=/any/local/file"),
        QStringLiteral("shop@example.com attachment='/any/local/file'"),
        QStringLiteral("shop @example.com"),
        QStringLiteral("shop@example.com\nattachment='/any/local/file'"),
        QStringLiteral("shop@exam\nple.com"),
        QStringLiteral("shop@example.com\r\nBcc: x@example.org"),
        QStringLiteral("Shop <shop@example.com>"),
        QStringLiteral("<shop@example.com>"),
        QStringLiteral("shop@example.com>"),
        QStringLiteral("shop@example.com?attach=/any/local/file"),
        QStringLiteral("shop@example.com&attach=/any/local/file"),
        QStringLiteral("shop@example.com;x@example.org"),
        QStringLiteral("shop@example.com%27"),
        QStringLiteral("shop@[127.0.0.1]"),
        QStringLiteral("shop(comment)@example.com"),
        QStringLiteral("--attach=/any/local/file@example.com"),
        QStringLiteral("shop@-example.com"),
        QStringLiteral("shop@example-.com"),
        QStringLiteral("shop..x@example.com"),
        QStringLiteral(".shop@example.com"),
        QStringLiteral("shop.@example.com"),
        QStringLiteral("shop@example..com"),
        QStringLiteral("shöp@example.com"),
        QStringLiteral("shop@exämple.com"),
        QStringLiteral("shop@example.com\u202e"),
        QStringLiteral("shop\\@example.com"),
    };
}
