/*
 * Drives the Hint-plus-number picture states of tagged images from one shared handler, which
 * remembers the single hovered button.
 */
#include "uKwoImgMouseOpt.h"

namespace velmor {
namespace {

TImage *asButton(TImage *image)
{
    return image && image->Tag() == kImgButtonTag ? image : nullptr;
}

} // namespace

TImgMouseEventCommon &TImgMouseEventCommon::instance()
{
    static TImgMouseEventCommon common;
    return common;
}

void TImgMouseEventCommon::showState(TImage *button, int state)
{
    // For Hint close_ and state 2 this shows the resource close_2.
    button->showResPicture(button->Hint() + QString::number(state));
}

void TImgMouseEventCommon::ImgMouseMove(TImage *Sender, QMouseEvent *)
{
    TImage *button = asButton(Sender);
    if (!button) {
        // A move over a non-button ends the hover of the last button, if it is still a tagged
        // button with a prefix.
        if (m_hoverImage && m_hoverImage->Tag() == kImgButtonTag && !m_hoverImage->Hint().isEmpty())
            showState(m_hoverImage, 1);
        m_hoverImage = nullptr;
        return;
    }
    // Buttons are told apart by Hint, so two buttons with the same prefix count as one.
    if (m_hoverImage && m_hoverImage->Hint() == button->Hint())
        return;
    if (m_hoverImage)
        showState(m_hoverImage, 1);
    m_hoverImage = button;
    showState(button, 2);
}

void TImgMouseEventCommon::ImgMouseDown(TImage *Sender, QMouseEvent *)
{
    if (TImage *button = asButton(Sender))
        showState(button, 3);
}

void TImgMouseEventCommon::ImgMouseUp(TImage *Sender, QMouseEvent *)
{
    if (TImage *button = asButton(Sender)) {
        showState(button, 1);
        // Clearing the hover lets the next move highlight the button again.
        m_hoverImage = nullptr;
    }
}

void AttachImgMouseEvent(TImage *image, int flags, int tag, const QString &prefix)
{
    TImgMouseEventCommon &common = TImgMouseEventCommon::instance();
    // Only the flagged handlers are replaced; tag and prefix are set in every case.
    if (flags & imfMouseMove)
        image->OnMouseMove = [&common](TImage *s, QMouseEvent *e) { common.ImgMouseMove(s, e); };
    if (flags & imfMouseDown)
        image->OnMouseDown = [&common](TImage *s, QMouseEvent *e) { common.ImgMouseDown(s, e); };
    if (flags & imfMouseUp)
        image->OnMouseUp = [&common](TImage *s, QMouseEvent *e) { common.ImgMouseUp(s, e); };
    image->setTag(tag);
    image->setHint(prefix);
}

} // namespace velmor
