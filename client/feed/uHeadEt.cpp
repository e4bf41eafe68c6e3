/*
 * Pairs a network-loaded avatar with a frame picture laid over it at the same place and size, and
 * turns the frame's mouse events into one numbered callback. Show gives the frame its two resource
 * pictures and the avatar its default picture, then starts the URL load. LoadComplete copies the
 * avatar's load status into LoadState. m_hovering makes 1 fire only on the first move and 0 only
 * after a move.
 */
#include "uHeadEt.h"

#include "KwoImageNew.h"
#include "uFeedResources.h"
#include "uKwoNetImage.h"

using namespace Qt::StringLiterals;
using namespace velmor;

THeadEt::THeadEt(QWidget *panel)
    : m_avatar(new TKwoNetImage(panel))
    , m_frame(new TKwoImageNew(panel))
{
    m_avatar->setStretch(true);
    m_avatar->HightQuality = true;
    m_avatar->TryTimes = 3;
    m_frame->setStretch(true);
    m_frame->setShowHint(true);
    m_frame->OnMouseMoveNew = [this](QObject *, QMouseEvent *) {
        if (!m_hovering) {
            m_hovering = true;
            fire(1);
        }
    };
    m_frame->OnMouseLeave = [this](QObject *) { MouseLeave(); };
    feed::OnClicked(m_frame, [this] { fire(3); });
    m_avatar->LoadComplete = [this](QObject *) {
        LoadState = static_cast<int>(m_avatar->LoadStatus());
    };
}

THeadEt::~THeadEt()
{
    // Both widgets are children of the panel, not of this entity, so they are deleted here.
    // QPointer reads null if the panel already destroyed them, and deleting a null pointer does
    // nothing.
    delete m_frame.data();
    delete m_avatar.data();
}

void THeadEt::Show()
{
    // Without both resource names nothing is shown and LoadState keeps its value.
    if (DefaultResName.isEmpty() || FrameResPrefix.isEmpty())
        return;
    m_frame->MoveResName = FrameResPrefix + u"2"_s;
    m_frame->CommonResName = FrameResPrefix + u"1"_s;
    LoadResImage(*m_frame, FrameResPrefix + u"1"_s);
    LoadResImage(*m_avatar, DefaultResName);
    m_avatar->show();
    m_frame->show();
    // The frame must sit above the avatar so it draws on top and receives the mouse events.
    m_frame->raise();
    if (AvatarUrl.isEmpty()) {
        LoadState = 2;
        return;
    }
    LoadState = 1;
    m_avatar->LoadUrl(AvatarUrl);
}

void THeadEt::SetPos(int left, int top)
{
    m_avatar->move(left, top);
    m_frame->move(left, top);
}

QPoint THeadEt::GetPos() const
{
    return m_avatar->pos();
}

void THeadEt::SetSize(int width, int height)
{
    m_avatar->resize(width, height);
    m_frame->resize(width, height);
}

QSize THeadEt::GetSize() const
{
    return m_avatar->size();
}

void THeadEt::SetHint(const QString &hint)
{
    m_frame->setHint(hint);
}

void THeadEt::MouseLeave()
{
    if (!m_hovering)
        return;
    m_hovering = false;
    fire(0);
}

void THeadEt::fire(int kind)
{
    if (OnHeadEvent)
        OnHeadEvent(kind);
}
