#include "uChannelForms.h"

#include "uComposerKit.h"
#include "uKwoBaseFrm.h"
#include "uKwoImgMouseOpt.h"
#include "uKwoPublicPicture.h"
#include "uKwoPublicText.h"
#include "uKwoPublicWindow.h"
#include "uPublicData.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace velmor {
namespace {

constexpr int kTitleButtonSize = 12;
constexpr int kCloseFromRight = 18;  // left edge of the close button from the window's right
constexpr int kMinFromRight = 34;

} // namespace

TChannelSkin SkinChannelWindow(TfrmKwoBase *window, const QString &background, const QSize &designed,
                               TTitleButtons buttons, int buttonsTop)
{
    TChannelSkin skin;
    skin.imgBack = new TImage(window);
    LoadResImage(*skin.imgBack, background);
    const QSize size = skin.imgBack->pictureSize().isEmpty() ? designed : skin.imgBack->pictureSize();
    // Not a fixed size: a slide-in animates the width.
    window->resize(size);
    skin.imgBack->setGeometry(QRect(QPoint(0, 0), size));
    window->SetFormShape(skin.imgBack->picture());
    // Moving over the background ends the hover look of the last button.
    AttachImgMouseEvent(skin.imgBack, imfMouseMove, 0, {});
    skin.imgBack->OnMouseDown = [window](TImage *, QMouseEvent *event) {
        if (event->button() == Qt::LeftButton)
            DragWindow(window);
    };
    const QSize button(kTitleButtonSize, kTitleButtonSize);
    skin.imgClose = NewComposerButton(window, QPoint(size.width() - kCloseFromRight, buttonsTop), button, u"close_"_s);
    skin.imgClose->OnClick = [window](TImage *) { window->close(); };
    if (buttons == TTitleButtons::MinAndClose) {
        skin.imgMin = NewComposerButton(window, QPoint(size.width() - kMinFromRight, buttonsTop), button, u"min_"_s);
        skin.imgMin->OnClick = [window](TImage *) { window->showMinimized(); };
    }
    return skin;
}

TImage *NewChannelImageButton(QWidget *parent, const QPoint &at, const QString &prefix)
{
    TImage *button = NewComposerButton(parent, at, QSize(), prefix);
    button->resize(button->pictureSize());
    return button;
}

void ShowChannelWindow(TfrmKwoBase &window, TDataModule1 &module)
{
    window.animateShowBlend(kChannelBlendMs);
    window.raise();
    window.activateWindow();
    module.AddBossKeyWindow(&window);
}

void CloseChannelWindow(TfrmKwoBase &window, TDataModule1 &module, QCloseEvent *event)
{
    module.RemoveBossKeyWindow(&window);
    event->ignore();
    window.animateHideBlend(kChannelBlendMs);
}

TWrappedLabel::TWrappedLabel(QWidget *parent, const QRect &geometry, int wrapWidth, int lineGap)
    : QLabel(parent), m_wrapWidth(wrapWidth), m_lineGap(lineGap)
{
    setTextFormat(Qt::PlainText);
    setGeometry(geometry);
}

void TWrappedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics metrics(font());
    // Only what can show is wrapped: a description from the service may be megabytes long.
    // Every character is at least a pixel wide, so a line holds at most wrap-width of them.
    const qsizetype shownLines = height() / std::max(1, metrics.lineSpacing()) + 1;
    const QString shown = text().left(shownLines * std::max(1, m_wrapWidth));
    int top = 0;
    for (const QString &line : WrapTextToList(shown, metrics, m_wrapWidth)) {
        if (top >= height())
            break;
        painter.drawText(0, top + metrics.ascent(), line);
        top += metrics.boundingRect(line).height() + m_lineGap;
    }
}

} // namespace velmor
