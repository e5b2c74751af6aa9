/*
 * Builds the till's category chips, skipping null entries and putting a grey "All" chip ahead of
 * the categories.
 */
#include "ViewModels/CategoryChipText.h"

#include "Models/Category.h"
#include "Utilities/ColorText.h"

#include <algorithm>

std::vector<CategoryChipText> CategoryChipText::chips(const std::vector<Category*>& categories)
{
    std::vector<Category*> sorted;
    for (Category* c : categories)
        if (c)
            sorted.push_back(c);
    // Categories with equal sort orders, such as two at 0, stay in the order they were passed in.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Category* a, const Category* b) { return a->sortOrder() < b->sortOrder(); });
    std::vector<CategoryChipText> out;
    out.push_back({std::nullopt, QStringLiteral("All"), ColorText::systemGrey()});
    for (const Category* c : sorted)
        out.push_back({c->id(), c->name(), ColorText::fromHex(c->colorHex())});
    return out;
}
