#pragma once

#include <QString>
#include <functional>

class QObject;

// A text on show that tells of something that may change while it is up (the cart's items and
// total, as a scan goes into the sale under a question): read as it opens and again whenever
// `follow` says it may read otherwise.
struct FollowedText {
    std::function<QString()> read;
    // Calls `changed` whenever the text may read otherwise, for as long as `context` lives.
    std::function<void(QObject* context, std::function<void()> changed)> follow;

    explicit operator bool() const { return bool(read); }
};
