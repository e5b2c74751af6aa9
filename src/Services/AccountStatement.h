#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// A customer's account statement as text: a title, the five column headers and the rows.
struct AccountStatement {
    QString title;
    QStringList headers;
    std::vector<QStringList> rows;

    bool operator==(const AccountStatement&) const = default;
};
