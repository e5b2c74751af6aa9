#pragma once

#include <QLabel>

// Caption text: a little smaller than body text, in the secondary colour, wrapping onto as many
// lines as it needs.
class CaptionLabel : public QLabel {
    Q_OBJECT
public:
    explicit CaptionLabel(const QString& text = QString(), QWidget* parent = nullptr);
};
