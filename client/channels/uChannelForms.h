#pragma once
// What the channel windows share: one instance of each window, created on first use, their
// skin (background picture, shape, title buttons) and their blending in and out.

#include <QLabel>
#include <QPointer>
#include <QSize>
#include <QString>

class QCloseEvent;
class QPoint;

namespace velmor {

class TDataModule1;
class TImage;
class TfrmKwoBase;
struct TClientContext;

// The slot of the one window of type T (empty until first use or after it was freed).
template <class T>
QPointer<T> &FormSlot()
{
    static QPointer<T> form;
    return form;
}

// The one window of type T, created on first use with `context`.
template <class T>
T &SingleForm(const TClientContext &context)
{
    QPointer<T> &form = FormSlot<T>();
    if (!form)
        form = new T(context);
    return *form;
}

// How long a channel window blends in when shown and out when closed.
inline constexpr int kChannelBlendMs = 200;

// The designed controls of a skinned window.
struct TChannelSkin
{
    TImage *imgBack = nullptr;
    TImage *imgMin = nullptr;  // none when the window cannot be minimised
    TImage *imgClose = nullptr;
};

enum class TTitleButtons { MinAndClose, CloseOnly };

// The title buttons sit level with the title text of a 40-pixel title band.
inline constexpr int kTitleButtonsTop = 14;

// Gives the window the background picture `background` (`designed` when the picture is
// missing), its size and its shape; pressing the background drags the window. The close
// button (and the minimise button left of it) sits `buttonsTop` pixels down at the right.
TChannelSkin SkinChannelWindow(TfrmKwoBase *window, const QString &background, const QSize &designed,
                               TTitleButtons buttons = TTitleButtons::MinAndClose, int buttonsTop = kTitleButtonsTop);

// An image button at `at`: the resource prefix + "1" normally, "2" under the pointer, "3"
// pressed, sized to its picture.
TImage *NewChannelImageButton(QWidget *parent, const QPoint &at, const QString &prefix);

// Shows the window blending in (a window still blending out comes back), puts it in front
// and in the boss-key window list of `module`.
void ShowChannelWindow(TfrmKwoBase &window, TDataModule1 &module);
// Instead of closing at once: leaves the boss-key window list and blends out, then hides.
void CloseChannelWindow(TfrmKwoBase &window, TDataModule1 &module, QCloseEvent *event);

// Text painted as designed on a white ground: wrapped to `wrapWidth` pixels, each line lower
// than the one before by that line's height and `lineGap`; lines past the bottom are cut off.
// The text is never read as markup.
class TWrappedLabel : public QLabel
{
    Q_OBJECT
public:
    TWrappedLabel(QWidget *parent, const QRect &geometry, int wrapWidth, int lineGap);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_wrapWidth;
    int m_lineGap;
};

} // namespace velmor
