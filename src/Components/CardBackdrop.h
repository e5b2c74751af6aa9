#pragma once

#include <QFrame>
#include <QWidget>

// The sign-in and first-run background: a gradient from the accent colour to the window
// colour, with one rounded card centred on it. Screens fill card() with their content.
class CardBackdrop : public QWidget {
    Q_OBJECT
public:
    explicit CardBackdrop(int cardWidth = -1, QWidget* parent = nullptr);

    QFrame* card() const { return m_card; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFrame* m_card;
};
