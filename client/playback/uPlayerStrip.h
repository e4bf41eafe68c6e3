#pragma once
// The player strip that the main and the mini window both carry: stream button, volume bar,
// player status with its two pictures, and the now-playing panel with the note button. The
// strip creates the designed controls on its host window, which places them. The programme
// on air and the logged-in user are the data module's of the context the strip is given.

#include "ClientContext.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLabel;
class QTimer;
class QWidget;

namespace velmor {

class TImage;
class TKwoNetImage;
class TKwoTimer;
class TVolumeTrackBar;
class TGetItemInfoResponse;
class TSendPieceRequest;

class TPlayerStrip : public QObject
{
    Q_OBJECT
public:
    // The main window retries a timed-out refresh at the next tick; the mini window waits
    // the full ten minutes.
    enum class Variant { Main, Mini };

    TPlayerStrip(QWidget *host, Variant variant, const TClientContext &context);
    ~TPlayerStrip() override;

    // At window creation: volume bar from the live player, status poll on, one item check.
    void Start();
    // When the window is shown or the view switches back to it.
    void SyncVolumeBar();

    // The refresh rule of the item timer: at least 10 whole minutes since the last refresh
    // (an invalid time: never refreshed), or the clock's minutes read "00".
    static bool ItemRefreshDue(const QDateTime &now, const QDateTime &lastRefresh);
    QDateTime LastItemRefresh() const { return m_lastItemRefresh; }
    // The clock the item timer reads (tests replace it).
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };

    void imgPlayClick();
    void advtrckbrVoiceChange(int position);
    void tmrWmp1StatusTimer();
    void tmrCheckNewItemTimer();
    void imgNoteClick();
    // The programme picture has loaded: the status pictures are drawn anew.
    void netImgItemPicLoadComplete();

    TKwoNetImage *imgPlay = nullptr;
    TVolumeTrackBar *advtrckbrVoice = nullptr;
    QLabel *lblWmp1Status = nullptr;
    TImage *imgmusicT = nullptr;
    TImage *imgMusicD = nullptr;
    TKwoNetImage *netImgItemPic = nullptr;
    QLabel *lblZhuboName = nullptr;
    QLabel *lblItemName = nullptr;
    TKwoNetImage *imgNote = nullptr;
    QTimer *tmrWmp1Status = nullptr;
    QTimer *tmrCheckNewItem = nullptr;
    TKwoTimer *kwotmrGetItemInfo = nullptr;

Q_SIGNALS:
    // The note button with a programme on air: the window opens the note composer on it.
    void NoteRequested(std::shared_ptr<TSendPieceRequest> request);

private:
    void setupUi(QWidget *host);
    void setStreamButtonPlays(bool plays);
    void startItemRefresh();
    void kwotmrGetItemInfoTimer(std::unique_ptr<TGetItemInfoResponse> response);

    Variant m_variant;
    const TClientContext m_context;
    bool m_streamButtonPlays = false;
    QDateTime m_lastItemRefresh;
};

} // namespace velmor
