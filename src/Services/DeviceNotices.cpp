/*
 * Keeps the posted notices in the order they were posted, each numbered one past the last, so
 * dismiss() can still find one by its id after older ones have gone. changed() is emitted after
 * every post and after every dismissal that found its notice.
 */
#include "Services/DeviceNotices.h"

#include "Services/ServicesLog.h"

#include <QPointer>
#include <algorithm>

QString DeviceNotices::Notice::shownText() const
{
    return subject.isEmpty() ? text : subject + QStringLiteral(" — ") + text;
}

DeviceNotices::DeviceNotices(QObject* parent) : QObject(parent) {}

void DeviceNotices::post(const QString& subject, const QString& text)
{
    m_notices.push_back(Notice{++m_lastID, subject, text});
    qCWarning(lcServices).noquote() << "Told in the workspace:" << m_notices.back().shownText();
    // The new notice is pushed and logged first, so with kKept at 20 a 21st post drops the oldest
    // and leaves 20.
    if (m_notices.size() > kKept)
        m_notices.erase(m_notices.begin());
    emit changed();
}

void DeviceNotices::dismiss(quint64 id)
{
    const auto found = std::find_if(m_notices.begin(), m_notices.end(), [id](const Notice& n) { return n.id == id; });
    if (found == m_notices.end())
        return;
    m_notices.erase(found);
    emit changed();
}

DeviceNotices::Finished DeviceNotices::toOwnerOrPosted(QObject* owner, const QString& subject, const QString& prefix, Finished finished)
{
    return [this, owner = QPointer<QObject>(owner), subject, prefix, finished = std::move(finished)](const std::optional<QString>& problem) {
        if (owner) {
            if (finished)
                finished(problem);
        } else if (problem) {
            post(subject, prefix + *problem);
        }
    };
}
