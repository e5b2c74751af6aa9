#pragma once

#include <QLabel>
#include <QTimer>

// What the till said of a scan that came through a sheet or pop-over and did not go into the
// sale (a code nothing has, an inactive product, a refused quantity, a closed till), said on that
// window where the cashier is looking. A banner of the window's width against its top edge (its
// bottom edge when the screen has no room above), so nothing on the window is hidden or moves; it
// takes no key, no click and not the keyboard, so the next scan or keystroke goes on as if it
// were not there. The next scan through the window takes it away or replaces it; otherwise it
// goes by itself after a while, and with the window.
class ScanNotice : public QLabel {
    Q_OBJECT
public:
    // How long it stays when no scan comes after it.
    static constexpr int shownMs = 8000;
    // The least width it takes beside a narrow window (a menu).
    static constexpr int minimumWidth = 280;
    // Between it and the window's edge.
    static constexpr int gap = 4;

    // Shows `words` on `window`; empty words take its notice away.
    static void say(QWidget* window, const QString& words);
    // The notice on `window`, if it ever had one.
    static ScanNotice* of(const QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ScanNotice(QWidget* window);
    void place();

    QTimer m_timeout;
};
