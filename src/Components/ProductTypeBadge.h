#pragma once

#include "Models/Enums.h"

#include <QColor>
#include <QWidget>

// The coloured label of a product's type: icon and title on a tinted capsule. Keeps its natural
// size; never stretched or cut.
class ProductTypeBadge : public QWidget {
    Q_OBJECT
public:
    explicit ProductTypeBadge(ProductType type, bool compact = false, QWidget* parent = nullptr);

    static QString title(ProductType type, bool compact);
    static QString icon(ProductType type);
    static QColor color(ProductType type);

    ProductType type() const { return m_type; }
    QString text() const { return title(m_type, m_compact); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont badgeFont() const;

    ProductType m_type;
    bool m_compact;
};
