#pragma once

#include <QLabel>

namespace trackmint {

// A label that reports a click, as a link-like label in a window does; with
// the focus, Enter and Space click it too, and a focus frame shows it.
class ClickLabel : public QLabel
{
    Q_OBJECT

public:
    using QLabel::QLabel;

signals:
    void Clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace trackmint
