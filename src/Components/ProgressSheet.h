#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

// A sheet over the window that shows how far a long piece of work is, with Cancel. The work
// gives the window its turns between its steps; the sheet never turns the event loop itself (as
// QProgressDialog::setValue() does), so a click on Cancel is handled between two steps, when the
// work is whole, never in the middle of one. Cancel asks (cancelRequested()); the owner stops the
// work and closes the sheet. Escape and the title bar's close button ask the same, and nothing
// while Cancel is not offered.
//
// The sheet keeps one size from the start, whatever its text says (Cancel never moves), wide
// enough for its whole title in the window's title bar.
class ProgressSheet : public QDialog {
    Q_OBJECT
public:
    ProgressSheet(const QString& title, QWidget* parent);

    void setLabelText(const QString& text);
    QString labelText() const;
    // 0–100.
    void setValue(int percent);
    int value() const;
    // Whether Cancel can be pressed now (not while the work cannot stop).
    void setCancelOffered(bool offered);
    bool cancelOffered() const;

    // The width a window needs for the window system to show `title` whole in its title bar:
    // the title as it is shown there (followed by the application's name), in a bold font a
    // little larger than the window's, with room for the bar's icon and buttons.
    static int titleBarWidth(const QWidget& window, const QString& title);

signals:
    void cancelRequested();

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* m_label;
    QProgressBar* m_bar;
    QPushButton* m_cancel;
};
