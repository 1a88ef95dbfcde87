#pragma once

#include <QFont>
#include <QSize>

class QLabel;
class QWidget;

namespace trackmint {

// The windows are laid out in Windows' units: a window's size counts its
// frame and title bar, control positions count from the inside. The frame
// used to turn one into the other is Windows' at 96 dots per inch: 4 pixels
// on the left, right and bottom, 30 across the top for frame and title bar,
// so a 478 x 330 window is 470 x 296 inside.
inline constexpr int FrameWidth = 4 + 4;
inline constexpr int FrameHeight = 30 + 4;

constexpr QSize InsideSize(int outerWidth, int outerHeight)
{
    return {outerWidth - FrameWidth, outerHeight - FrameHeight};
}

// "MS Sans Serif" where the system has it, else its plain sans-serif; 8
// points either way.
QFont FormFont();

// A label that sizes itself to its text, keeping its top left corner.
void SetAutoSizeText(QLabel* label, const QString& text);

} // namespace trackmint
