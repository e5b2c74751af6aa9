#pragma once

#include <QColor>
#include <QString>
#include <QUuid>
#include <optional>
#include <vector>

class Category;

// One chip of the till's category strip: "All" (no id) or a category with its colour.
struct CategoryChipText {
    std::optional<QUuid> id;
    QString title;
    QColor color;

    // "All" first, then the categories by sort order; equal sort orders keep the order given.
    static std::vector<CategoryChipText> chips(const std::vector<Category*>& categories);
};
