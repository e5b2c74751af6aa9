#pragma once

#include <QString>
#include <vector>

struct EntityDescriptor;

// The ordered record types of a store file and the version recorded in it.
struct Schema {
    std::vector<const EntityDescriptor*> entities;
    int major = 1;
    int minor = 0;
    int patch = 0;

    QString versionText() const { return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch); }
};
