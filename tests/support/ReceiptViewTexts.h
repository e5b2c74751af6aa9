#pragma once

// What an on-screen receipt says, for the tests that read one as a person does.

#include "Views/POS/ReceiptView.h"

#include <QLabel>
#include <QStringList>
#include <QWidget>
#include <functional>

// The texts of the on-screen receipt, top to bottom, rows as "label | value".
inline QStringList receiptViewTexts(const ReceiptView& view)
{
    QStringList out;
    QWidget* column = view.findChild<QWidget*>(QStringLiteral("receiptColumn"));
    std::function<void(QWidget*)> walk = [&](QWidget* parent) {
        for (QObject* child : parent->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            if (!w)
                continue;
            const QString name = w->objectName();
            if (name == QStringLiteral("receiptText"))
                out << static_cast<QLabel*>(w)->text();
            else if (name == QStringLiteral("receiptRow") || name == QStringLiteral("receiptTotal"))
                out << w->findChild<QLabel*>(QStringLiteral("rowLabel"))->text() + QStringLiteral(" | ") +
                           w->findChild<QLabel*>(QStringLiteral("rowValue"))->text();
            else if (name == QStringLiteral("receiptDivider"))
                out << QStringLiteral("---");
            else if (name == QStringLiteral("receiptLogo"))
                out << QStringLiteral("[logo]");
            else
                walk(w);
        }
    };
    walk(column);
    return out;
}

