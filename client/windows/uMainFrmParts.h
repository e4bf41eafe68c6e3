#pragma once
// Small builders the main and mini windows share for their designed controls.

#include <QColor>
#include <QRect>
#include <QString>

#include <functional>

class QLabel;
class QTimer;
class QWidget;

namespace velmor {

class TImage;
class TKwoLabel;
class TPlayerStrip;
class TKwoNetImage;
struct TClientContext;

// A colour as the designer stored it: 0x00BBGGRR.
QColor BgrColour(int bgr);
void SetLabelColour(QLabel *label, const QColor &colour);

TImage *NewPicture(QWidget *parent, const QRect &geometry, const QString &picture);
// A toolbar or bottom-bar button: pictures prefix + "_1" normal, "_2" hover, "_3" pressed.
TKwoNetImage *NewBarButton(QWidget *parent, const QRect &geometry, const QString &prefix, const QString &hint);
// The hidden 15×15 new-item mark at a button's upper right.
TImage *NewMark(QWidget *parent, const QWidget *button);
// A 268×33 list header with an optional caption.
QWidget *NewHeader(QWidget *parent, const QString &caption);
// A comment tab: the selected look, or the clickable caption of the other tab.
TKwoLabel *NewTab(QWidget *parent, const QRect &geometry, const QString &text, bool selected);
// A "正在加载..." strip over the list.
QLabel *NewStrip(QWidget *parent, const QRect &geometry);
QTimer *NewRepeatingTimer(QWidget *owner, int intervalMs, std::function<void()> onTimeout);
// Lays the player state (still and animated picture at statePicture, the status label)
// over the programme picture's lower band, and sends the note button's request to the
// note composer link.
void PlacePlayerState(TPlayerStrip *strip, const QPoint &statePicture, const QRect &statusLabel);

// The close button's "hide": to the tray, or minimised on a desktop without one (a hidden
// window could not be brought back there).
void HideToTray(QWidget *window);
// The close button of the main and mini windows: hides to the tray or closes `window` as
// the logged-in user's stored close action says; asks nothing (the close event asks).
void CloseByStoredAction(QWidget *window, const TClientContext &context);

// Runs a link of a window built elsewhere, if one is there.
inline void CallLink(const std::function<void()> &link)
{
    if (link)
        link();
}

} // namespace velmor
