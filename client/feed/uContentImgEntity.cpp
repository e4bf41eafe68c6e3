/*
 * Shows one message picture fitted into a box at a stored origin. Show either fills it at once
 * from the picture cache or puts up the loading picture and starts a download whose completion
 * callback does the fitting. Both paths end the same way: fit moves the picture back to the origin
 * and fits it into MaxSize, m_loaded is set, and the frame is drawn on the canvas. Hover and leave
 * only redraw that frame in another colour, and do nothing before the picture is loaded. SetPos
 * should come before Show, since Show and fit both move the picture to the stored origin.
 */
#include "uContentImgEntity.h"

#include "uBlogCanvas.h"
#include "uFeedResources.h"
#include "uKwoNetImage.h"
#include "uKwoPublicNet.h"
#include "uKwoPublicPicture.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>

using namespace velmor;

TContentImgEntity::TContentImgEntity(QWidget *panel, TBlogCanvas *canvas)
    : m_picture(new TKwoNetImage(panel))
    , m_canvas(canvas)
{
    m_picture->setCursor(Qt::PointingHandCursor);
    m_picture->TryTimes = 3;
    // Runs once the download attempt ends, whether it succeeded or not.
    m_picture->LoadComplete = [this](QObject *) { loadComplete(); };
    m_picture->OnMouseMoveNew = [this](QObject *, QMouseEvent *) {
        // Nothing happens while the loading picture shows or without a canvas; m_hovering makes
        // repeated moves draw the hover frame only once.
        if (m_loaded && !m_hovering && m_canvas) {
            m_hovering = true;
            drawFrame(HoverFrameColor);
        }
    };
    m_picture->OnMouseLeave = [this](QObject *) { MouseLeave(); };
    feed::OnClicked(m_picture, [this] {
        if (OnPicClick)
            OnPicClick(this);
    });
}

TContentImgEntity::~TContentImgEntity()
{
    delete m_picture.data();
}

void TContentImgEntity::Show()
{
    if (PicUrl.isEmpty() || LoadingResName.isEmpty())
        return;
    // Clearing m_loaded keeps frames from being drawn until the new picture is in place.
    m_loaded = false;
    LocalPath.clear();
    m_picture->move(m_origin);
    m_picture->resize(MaxSize);
    m_picture->show();
    const QString cached = PictureCachePath(PicUrl);
    // A cached file skips the download entirely, and LoadState goes straight to 2.
    if (QFileInfo::exists(cached)) {
        m_picture->HightQuality = false;
        m_picture->setStretch(true);
        QFile file(cached);
        if (file.open(QIODevice::ReadOnly))
            m_picture->setGraphic(LoadGraphicFromData(file.readAll()));
        LocalPath = cached;
        fit();
        m_loaded = true;
        drawFrame(FrameColor);
        LoadState = 2;
        return;
    }
    m_picture->setStretch(false);
    m_picture->setCenter(true);
    LoadResImage(*m_picture, LoadingResName);
    m_picture->Url = PicUrl;
    LoadState = 1;
    m_picture->HightQuality = false;
    m_picture->LoadUrl(PicUrl);
}

void TContentImgEntity::loadComplete()
{
    // The state is recorded whatever the outcome; only a success goes on to fit, record the local
    // path and frame.
    LoadState = static_cast<int>(m_picture->LoadStatus());
    if (m_picture->LoadStatus() != lsLoadSucc)
        return;
    fit();
    LocalPath = m_picture->LocalPath;
    m_loaded = true;
    drawFrame(FrameColor);
}

void TContentImgEntity::fit()
{
    m_picture->move(m_origin);
    FitPictureInBox(*m_picture, MaxSize.width(), MaxSize.height());
}

void TContentImgEntity::SetPos(int left, int top)
{
    m_origin = QPoint(left, top);
    m_picture->move(m_origin);
}

QPoint TContentImgEntity::GetPos() const
{
    return m_picture->pos();
}

QSize TContentImgEntity::GetSize() const
{
    return m_picture->size();
}

void TContentImgEntity::MouseLeave()
{
    if (!m_hovering)
        return;
    m_hovering = false;
    drawFrame(FrameColor);
}

void TContentImgEntity::drawFrame(const QColor &colour)
{
    if (!m_canvas || !m_loaded)
        return;
    const QRect picture = m_picture->geometry();
    // The frame reaches two pixels left and above the picture and one pixel right and below. For
    // example, a picture at (10,20) sized 100x80 gets a frame from (8,18) to (110,100).
    const QRect frame = picture.adjusted(-2, -2, 1, 1);
    QPainter painter(&m_canvas->Canvas(frame.bottom() + 1));
    painter.setPen(colour);
    painter.drawRect(frame);
    // The update rectangle is one pixel wider and taller, because a stroked QRect covers one pixel
    // past its right and bottom edges.
    m_canvas->update(frame.adjusted(0, 0, 1, 1));
}
