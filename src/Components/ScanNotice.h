#pragma once

#include <QLabel>
#include <QTimer>

// What the till said of a scan that came through a sheet or pop-over and did not go into the
// sale (a code nothing has, an inactive product, a refused quantity, a closed till), said on that
// window where the cashier is looking. A banner over the window's top edge, out of its layout so
// nothing on it moves; it takes no key and no click, so the next scan or keystroke goes on as if
// it were not there. The next scan through the window takes it away or replaces it; otherwise it
// goes by itself after a while.
class ScanNotice : public QLabel {
    Q_OBJECT
public:
    // How long it stays when no scan comes after it.
    static constexpr int shownMs = 8000;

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
