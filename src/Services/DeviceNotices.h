#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

// What went wrong with a print or a drawer kick once the screen that asked for it has moved on
// (a receipt screen closed, the next sale begun, the No Sale sheet gone): such a failure must not
// come as a modal, which would take the keyboard from the scan field and be closed by a scan's
// Return. It is posted here instead, and the point-of-sale workspace shows it in a notice that
// takes no keyboard, until it is closed with a click. The environment holds one; it lives as long
// as the environment, so device jobs may answer to it when their screens are gone.
class DeviceNotices : public QObject {
    Q_OBJECT
public:
    struct Notice {
        quint64 id = 0;
        QString subject;  // what it is about: "INV-0042", "No Sale"
        QString text;     // in the words the screen would have used
        // "INV-0042 — The receipt didn't print: …"
        QString shownText() const;
    };
    // At most this many wait to be read; beyond it the oldest goes (each is logged as posted).
    static constexpr std::size_t kKept = 20;

    explicit DeviceNotices(QObject* parent = nullptr);

    void post(const QString& subject, const QString& text);
    void dismiss(quint64 id);
    // Oldest first.
    const std::vector<Notice>& notices() const { return m_notices; }

    using Finished = std::function<void(const std::optional<QString>& problem)>;
    // For DeviceJobs::run with this as the receiver: `finished` while `owner` lives; once it is
    // gone, a problem is posted here about `subject`, after `prefix` ("The cash drawer didn't
    // open: ").
    Finished toOwnerOrPosted(QObject* owner, const QString& subject, const QString& prefix, Finished finished);

signals:
    void changed();

private:
    std::vector<Notice> m_notices;
    quint64 m_lastID = 0;
};
