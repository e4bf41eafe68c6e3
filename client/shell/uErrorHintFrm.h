#pragma once
// The small self-closing hint that reports the outcome of a user action, centred on the
// window where the action started. Several may be on screen at once; each frees itself.

#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QWidget>

class QLabel;
class QPropertyAnimation;

namespace velmor {

class TImage;

class TfrmErrorHint : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kFadeMs = 400;
    static constexpr int kShowMs = 1000;

    TfrmErrorHint();
    ~TfrmErrorHint() override;

    // Kind 0 success, 1 failure; any other kind keeps the design picture and text.
    void setOutcome(int kind, const QString &text);
    QString text() const;
    // Fades in; the timer started at creation fades it out and frees it.
    void showHint();

    QWidget *pnl1 = nullptr;
    TImage *img1 = nullptr;
    QLabel *lblShowText = nullptr;
    QTimer tmr1;

private:
    void tmr1Timer();
    void fitToContent();

    QPointer<QPropertyAnimation> m_fade;
};

// The designed texts for an empty text.
inline constexpr char16_t kHintSuccessText[] = u"恭喜您，成功了!";
inline constexpr char16_t kHintFailureText[] = u"抱歉，请您重试!";

// rect: the asking window's left, top, right, bottom on the screen (QRect's right() and
// bottom() are one less, so pass the window's frameGeometry() or use the int overload).
TfrmErrorHint *ShowErrorHint(int left, int top, int right, int bottom, int kind, const QString &text);
// The hint for a window: centred on its geometry.
TfrmErrorHint *ShowErrorHint(const QWidget *window, int kind, const QString &text);

} // namespace velmor
