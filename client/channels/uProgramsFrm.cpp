/*
 * Runs the programme window. setupUi lays out a skinned window with a scroll box, a loading strip
 * and an empty-schedule hint. Each showing slides the window in and calls LoadPrograms unless a
 * schedule is already drawn, and programsAnswered turns the reply into either the hint or one
 * TProgreamPanel in the scroll box. m_loading allows one fetch at a time; m_loaded stops
 * refetching once a schedule is drawn.
 */
#include "uProgramsFrm.h"

#include "ChannelProtocol.h"
#include "KwoScrollBox.h"
#include "RunCall.h"
#include "VelmorLog.h"
#include "uChannelForms.h"
#include "uProgreamsPanel.h"
#include "uPublicData.h"

#include <QLabel>
#include <QScrollBar>
#include <QWheelEvent>

using namespace Qt::StringLiterals;

namespace velmor {

TfrmPrograms::TfrmPrograms(const TClientContext &context) : m_context(context)
{
    setupUi();
}

void TfrmPrograms::setupUi()
{
    setWindowTitle(u"节目单"_s);
    const TChannelSkin skin = SkinChannelWindow(this, u"bg_programs"_s, QSize(270, 525));
    imgBack = skin.imgBack;
    imgMin = skin.imgMin;
    imgClose = skin.imgClose;
    lblExistUser = new QLabel(u"节目表"_s, this);
    lblExistUser->move(7, 14);
    // Presses fall through to the background, which drags the window.
    lblExistUser->setAttribute(Qt::WA_TransparentForMouseEvents);
    KwoScrollBox1 = new TKwoScrollBox(this);
    KwoScrollBox1->setGeometry(1, 39, 268, 456);
    KwoScrollBox1->setFrameShape(QFrame::NoFrame);
    KwoScrollBox1->setStyleSheet(u"background: white"_s);
    KwoScrollBox1->Intervar = 0;
    lblProgramsNullHint = new QLabel(kNoSchedule, this);
    lblProgramsNullHint->move(63, 151);
    lblProgramsNullHint->hide();
    pnlProgramsLoad = new QLabel(u"正在加载..."_s, this);
    // The strip covers the top of the scroll box; filling its background hides what lies beneath.
    pnlProgramsLoad->setGeometry(1, 39, 268, 20);
    pnlProgramsLoad->setAlignment(Qt::AlignCenter);
    pnlProgramsLoad->setAutoFillBackground(true);
    pnlProgramsLoad->hide();
    for (QLabel *label : {lblExistUser, lblProgramsNullHint})
        label->setStyleSheet(u"color: rgb(67, 67, 67)"_s);
}

void TfrmPrograms::showEvent(QShowEvent *event)
{
    TfrmKwoBase::showEvent(event);
    // SlideDirection 2 slides in from the right edge, any other non-negative value from the left;
    // -1 does not animate.
    if (SlideDirection >= 0)
        animateSlideIn(kSlideMs, SlideDirection == 2 ? Qt::RightEdge : Qt::LeftEdge);
    m_context.DataModule.AddBossKeyWindow(this);
    if (!m_loaded)
        LoadPrograms();
}

void TfrmPrograms::closeEvent(QCloseEvent *event)
{
    m_context.DataModule.RemoveBossKeyWindow(this);
    TfrmKwoBase::closeEvent(event);
}

void TfrmPrograms::LoadPrograms()
{
    if (m_loading)
        return;
    m_loading = true;
    pnlProgramsLoad->show();
    pnlProgramsLoad->raise();
    lblProgramsNullHint->hide();
    RunCall<TBaseRequest, TGetChannelProgramResponse>(
        this, TBaseRequest(),
        [](const TBaseRequest &, TGetChannelProgramResponse &rs, QString &text) {
            // At most kAttempts calls, stopping once text is no longer empty; the previous
            // attempt's records are freed first, so each attempt starts from an empty list.
            for (int attempt = 0; attempt < kAttempts && text.isEmpty(); ++attempt) {
                FreeRecordList(rs.data);
                GetChannelProgram(rs, text);
            }
        },
        [this](const TBaseRequest &, TGetChannelProgramResponse &rs) { programsAnswered(rs); });
}

void TfrmPrograms::programsAnswered(TGetChannelProgramResponse &response)
{
    m_loading = false;
    pnlProgramsLoad->hide();
    // No answer, or success with no days, shows the hint. A failure shows nothing and leaves
    // m_loaded false, so the next showing fetches again.
    if (response.status == kStatusNoAnswer || (response.status != kStatusFailure && response.data.empty())) {
        lblProgramsNullHint->show();
    } else if (response.status != kStatusFailure) {
        m_panel = new TProgreamPanel(KwoScrollBox1->viewport(), response);
        KwoScrollBox1->InsertItems({m_panel}, 0);
        m_loaded = true;
    }
    if (response.status == kStatusNoAnswer || response.status == kStatusFailure)
        qCWarning(lcWindows) << "schedule not loaded: status" << response.status << response.error;
    Q_EMIT ProgramsAnswered(response.status);
}

void TfrmPrograms::wheelEvent(QWheelEvent *event)
{
    QScrollBar *bar = KwoScrollBox1->verticalScrollBar();
    // Scrolls by the raw wheel delta: one 120-unit notch moves the list 120 pixels, wherever the
    // pointer is in the window.
    bar->setValue(bar->value() - event->angleDelta().y());
    event->accept();
}

} // namespace velmor
