#pragma once

#include <QWidget>

class QLabel;

// The placeholder shown where a screen has nothing to show: an icon, a headline and a line
// of explanation, centred in all the space given.
class EmptyStateView : public QWidget {
    Q_OBJECT
public:
    EmptyStateView(const QString& icon, const QString& title, const QString& message, QWidget* parent = nullptr);

    QString icon() const { return m_icon; }
    QString title() const;
    // For a placeholder whose headline depends on why the list is empty.
    void setTitle(const QString& title);
    QString message() const;

private:
    QString m_icon;
    QLabel* m_title;
    QLabel* m_message;
};
