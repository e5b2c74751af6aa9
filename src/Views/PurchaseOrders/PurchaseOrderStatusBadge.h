#pragma once

#include <QColor>
#include <QWidget>

class PurchaseOrder;

// The coloured status of a purchase order: its status text in bold on a tinted capsule. Keeps
// its natural size.
class PurchaseOrderStatusBadge : public QWidget {
    Q_OBJECT
public:
    explicit PurchaseOrderStatusBadge(const PurchaseOrder& order, QWidget* parent = nullptr);

    // Draft (and text naming no status) grey, sent blue, partly received orange, received green,
    // cancelled red.
    static QColor tint(const PurchaseOrder& order);

    const QString& text() const { return m_text; }
    QColor tint() const { return m_tint; }
    void setOrder(const PurchaseOrder& order);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont badgeFont() const;

    QString m_text;
    QColor m_tint;
};
