#pragma once

#include <QColor>
#include <QWidget>
#include <optional>

class QLabel;

// A card showing one figure: icon, value, what it is, and an optional note.
class StatCard : public QWidget {
    Q_OBJECT
public:
    StatCard(const QString& title, const QString& value, const std::optional<QString>& subtitle, const QString& icon,
             const QColor& tint, QWidget* parent = nullptr);

    QString title() const;
    QString value() const;
    // Absent when the card was made without a subtitle.
    std::optional<QString> subtitle() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_value;
    QLabel* m_title;
    QLabel* m_subtitle = nullptr;
};
