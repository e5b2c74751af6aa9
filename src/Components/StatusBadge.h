#pragma once

#include <QColor>
#include <QWidget>

// A status in bold small text on a capsule tinted with its colour. Keeps its natural size, and its
// own background on a selected row.
class StatusBadge : public QWidget {
    Q_OBJECT
public:
    StatusBadge(const QString& text, const QColor& tint, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    QColor tint() const { return m_tint; }
    void setStatus(const QString& text, const QColor& tint);

    // The capsule's colour: the tint, lightly, over the base colour and opaque, so a badge keeps
    // its own background on anything below it, a selected row included.
    static QColor fill(const QColor& tint, const QPalette& palette);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont badgeFont() const;

    QString m_text;
    QColor m_tint;
};
