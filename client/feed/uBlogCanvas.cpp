/*
 * Keeps a panel's background as one off-screen image that grows on demand and paints the widget
 * from it, filling any area the image does not cover with the fill colour. Callers paint into the
 * reference Canvas returns, then call update for what they changed.
 */
#include "uBlogCanvas.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int kGrowStep = 128;
}

TBlogCanvas::TBlogCanvas(QWidget *parent, const QColor &fill)
    : QWidget(parent)
    , m_fill(fill)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

QImage &TBlogCanvas::Canvas(int bottom)
{
    const int width = qMax(this->width(), 1);
    if (m_canvas.height() >= bottom && m_canvas.width() >= width)
        return m_canvas;
    // The height rounds up to a multiple of kGrowStep and never shrinks: bottom 300 on an empty
    // canvas gives (300 + 127) / 128 * 128 = 384 rows.
    const int height = ((qMax(bottom, m_canvas.height()) + kGrowStep - 1) / kGrowStep) * kGrowStep;
    QImage grown(qMax(width, m_canvas.width()), height, QImage::Format_RGB32);
    grown.fill(m_fill);
    if (!m_canvas.isNull()) {
        QPainter painter(&grown);
        painter.drawImage(0, 0, m_canvas);
    }
    m_canvas = std::move(grown);
    return m_canvas;
}

void TBlogCanvas::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QRect dirty = event->rect();
    if (!m_canvas.isNull())
        painter.drawImage(dirty.topLeft(), m_canvas, dirty);
    const int below = m_canvas.isNull() ? 0 : m_canvas.height();
    if (dirty.bottom() >= below)
        painter.fillRect(QRect(dirty.left(), below, dirty.width(), dirty.bottom() - below + 1), m_fill);
    const int right = m_canvas.isNull() ? 0 : m_canvas.width();
    if (dirty.right() >= right)
        painter.fillRect(QRect(right, dirty.top(), dirty.right() - right + 1, dirty.height()), m_fill);
}

void TBlogCanvas::mouseMoveEvent(QMouseEvent *event)
{
    if (OnMouseMoveNew)
        OnMouseMoveNew(event);
    QWidget::mouseMoveEvent(event);
}
