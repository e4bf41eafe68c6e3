#pragma once
// The base of the client's visible windows and the orders they send to the boot form.
//
// Windows never create or place each other: each sends an order to the boot form, which
// owns the switchboard. A window is borderless, shaped by its background picture, has its
// own taskbar entry and can still be minimised from it.

#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <functional>

class QPropertyAnimation;

namespace velmor {

enum TOrderType : int {
    otOpenMainWindows = 1, // after login; Param: the login response (ignored by the boot form)
    otToMini = 2,          // full view to mini view
    otToFull = 3,          // mini view to full view; Param: page text "0", "1" or "2"
    otShowPrograms = 4,    // programme window beside the main window
};

struct TOrderInfo
{
    int OrderType = 0;
    QVariant Param;
};

using TOrderEvent = std::function<void(const TOrderInfo &order)>;

// The view marker: of the main and mini windows, the one on show has Tag 100.
inline constexpr int kCurrentViewTag = 100;

class TfrmKwoBase : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int Tag READ Tag WRITE setTag)
public:
    explicit TfrmKwoBase(QWidget *parent = nullptr);

    int Tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // Cuts the window to the non-transparent pixels of its background picture.
    void SetFormShape(const QImage &bitmap);

    TOrderEvent OnOrder;

    // The window animations: blend in, blend out (then hide), collapse toward the centre,
    // slide in from a side.
    void animateShowBlend(int durationMs);
    void animateHideBlend(int durationMs);
    void animateHideToCenter(int durationMs, std::function<void()> done = {});
    void animateSlideIn(int durationMs, Qt::Edge from);
    // Puts the window in the middle of the primary screen.
    void CentreOnScreen();

protected:
    // Sends an order to the boot form, if one listens.
    void sendOrder(int orderType, const QVariant &param = {});

private:
    QPropertyAnimation *startAnimation(const QByteArray &property, const QVariant &from,
                                       const QVariant &to, int durationMs);

    int m_tag = 0;
    QPointer<QPropertyAnimation> m_animation;
};

// The base of the invisible boot form. A Qt program has no hidden application window with
// a taskbar entry of its own, so nothing needs hiding; the class keeps the boot form's place
// in the design.
class TfrmKwoBoot : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
};

} // namespace velmor
