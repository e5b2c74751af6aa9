#pragma once

#include <QStringList>
#include <QWidget>

// A name that wraps onto at most two lines, the second cut with "…" when even two are not
// enough: long product names stay readable without pushing the row's other parts away.
class TwoLineLabel : public QWidget {
    Q_OBJECT
public:
    explicit TwoLineLabel(const QString& text = QString(), QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    void setText(const QString& text);
    // The lines as drawn at this width.
    QStringList lines(int width) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};
