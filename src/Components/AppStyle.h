#pragma once

#include <QProxyStyle>

// The application's style: the platform's own, with a clearly visible focus ring (two pixels in the
// accent colour) around the focused button, tool button, check box or radio button, so a person
// working from the keyboard always sees where Space or Return will act. Installed once at start-up:
//   QApplication::setStyle(new AppStyle);
class AppStyle : public QProxyStyle {
    Q_OBJECT
public:
    // `base` null: the platform's default style.
    explicit AppStyle(QStyle* base = nullptr);

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget = nullptr) const override;

private:
    static void drawFocusRing(const QStyleOption* option, QPainter* painter, const QRect& rect);
};
