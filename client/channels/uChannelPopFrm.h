#pragma once
// The channel pop-up: a small window on top beside the main window with a channel's
// picture, name, owner, description and recent visitors, shown while the pointer rests on
// a channel picture and closed shortly after it left both that picture and the pop-up.

#include "ClientContext.h"
#include "uChannelPanels.h"
#include "uKwoBaseFrm.h"

#include <QPointer>
#include <QRegion>

#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QTimer;
class QVariantAnimation;

class THeadEt;

namespace velmor {

class TImage;
class TKwoNetImage;

class TfrmChannelINfo : public TfrmKwoBase
{
    Q_OBJECT
public:
    static constexpr int kLeaveCheckMs = 50;
    static constexpr int kRevealMs = 200;
    static constexpr int kGraceMs = 500;
    static constexpr int kVisitorsPerRow = 5;
    static constexpr int kVisitorPitch = 48;

    explicit TfrmChannelINfo(const TClientContext &context);
    ~TfrmChannelINfo() override;

    void ShowChannelPop(const TChannelInfoOther &request);
    // One tick of the leave check (the timer's work; tests call it with their own clock).
    void CheckLeave();
    QString ShownToken() const { return m_shownToken; }
    bool LeaveCheckRunning() const;
    const std::vector<std::unique_ptr<THeadEt>> &Visitors() const { return m_visitors; }

    // Where the time and the pointer come from (tests replace them).
    std::function<qint64()> NowMs;
    std::function<QPoint()> PointerPos;

    TImage *imgBack = nullptr;
    TImage *imgClose = nullptr;
    TKwoNetImage *netImgChannel = nullptr;
    TImage *imgChannelRect = nullptr;
    TImage *imgHeadRect = nullptr;
    TKwoNetImage *netImgHead = nullptr;
    QLabel *lblChannelname = nullptr;
    QLabel *lblCreateUser = nullptr;
    QLabel *imgContent = nullptr;
    QWidget *pnlHeadList = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void setupUi();
    void fill(const TGetChannel &channel);
    void revealFromCentre();

    const TClientContext m_context;
    QTimer *tmrCheckLeave;
    QRegion m_shape; // cut from the background picture
    QPointer<QVariantAnimation> m_reveal;
    QString m_requestToken;
    QString m_shownToken;
    qint64 m_lastInsideMs = 0;
    std::vector<std::unique_ptr<THeadEt>> m_visitors;
};

// The one pop-up, created on first use.
TfrmChannelINfo &ChannelPopForm(const TClientContext &context);

// Where the main window puts the pop-up for a request: beside the main window, on the side
// given by the requesting view's place in the list and the room on the screen; its top at
// the picture's top, kept on the screen.
void PlaceChannelPop(TChannelInfoOther &request, const QRect &mainFrame, int listWidth, const QSize &popSize,
                     const QSize &screen);

} // namespace velmor
