#pragma once

#include <QByteArray>
#include <QString>

// A text file as the accounting export saves it: UTF-8 without a byte-order mark, nothing added.
struct PlainTextDocument {
    QString text;

    // The bytes as text; bytes that are not valid UTF-8 read as an empty text. Never fails.
    static PlainTextDocument fromBytes(const QByteArray& bytes);
    // A file read back; a missing or unreadable file, or one that is not UTF-8, is an empty text.
    static PlainTextDocument read(const QString& path);

    QByteArray bytes() const { return text.toUtf8(); }
    // Replaces the file whole, or leaves it as it was. Throws FileWriteError.
    void writeTo(const QString& path) const;
};
