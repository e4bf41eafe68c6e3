#pragma once
// One shared handler that turns plain images into buttons by naming convention: a button
// (Tag 100) shows the resource Hint + "1" normally, + "2" under the pointer, + "3" pressed.

#include "uKwoPublicPicture.h"

#include <QPointer>

namespace velmor {

inline constexpr int kImgButtonTag = 100;

enum TImgMouseFlag {
    imfMouseMove = 1,
    imfMouseDown = 2,
    imfMouseUp = 4,
};

class TImgMouseEventCommon
{
public:
    // The process-wide instance, created on first use and kept to the end.
    static TImgMouseEventCommon &instance();

    void ImgMouseMove(TImage *Sender, QMouseEvent *event);
    void ImgMouseDown(TImage *Sender, QMouseEvent *event);
    void ImgMouseUp(TImage *Sender, QMouseEvent *event);

    // The button under the pointer, or nothing.
    TImage *HoverImage() const { return m_hoverImage; }

private:
    TImgMouseEventCommon() = default;
    static void showState(TImage *button, int state);

    QPointer<TImage> m_hoverImage;
};

// Buttons: flags 7, tag 100 and their prefix ("close_", "min_"); a form's background:
// flags 1, tag 0, no prefix, so that moving over it ends the hover of the last button.
void AttachImgMouseEvent(TImage *image, int flags, int tag, const QString &prefix);

} // namespace velmor
