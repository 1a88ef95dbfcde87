#pragma once

#include <QLabel>

namespace trackmint {

// A label that reports a click, as a link-like label in a window does.
class ClickLabel : public QLabel
{
    Q_OBJECT

public:
    using QLabel::QLabel;

signals:
    void Clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

} // namespace trackmint
