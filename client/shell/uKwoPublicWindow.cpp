#include "uKwoPublicWindow.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <utility>
#include <vector>

namespace velmor {

namespace {

// Owned by the window: a window destroyed before its first paint takes the job with it.
class FirstPaintWatcher : public QObject
{
public:
    FirstPaintWatcher(QWidget *window, std::function<void()> job)
        : QObject(window), m_job(std::move(job))
    {
        window->installEventFilter(this);
        QTimer::singleShot(kFirstPaintLatestMs, this, [this] { runOnce(); });
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Queued: the paint this event starts is drawn and sent first.
        if (event->type() == QEvent::Paint)
            QTimer::singleShot(0, this, [this] { runOnce(); });
        return false;
    }

private:
    void runOnce()
    {
        if (!m_job)
            return;
        parent()->removeEventFilter(this);
        const std::function<void()> job = std::exchange(m_job, nullptr);
        deleteLater();
        job();
    }

    std::function<void()> m_job;
};

// Moves a window with the mouse until the button is released, for platforms whose window
// manager cannot take over the move.
class WindowDragger : public QObject
{
public:
    WindowDragger(QWidget *window, const QPoint &grabOffset)
        : QObject(qApp), m_window(window), m_grabOffset(grabOffset)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseMove && m_window) {
            const auto *move = static_cast<QMouseEvent *>(event);
            m_window->move(move->globalPosition().toPoint() - m_grabOffset);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease || !m_window)
            deleteLater();
        return false;
    }

private:
    QPointer<QWidget> m_window;
    QPoint m_grabOffset;
};

} // namespace

void DragWindow(QWidget *window)
{
    if (!window)
        return;
    window = window->window();
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    if (QWindow *handle = window->windowHandle(); handle && handle->startSystemMove())
        return;
    new WindowDragger(window, QCursor::pos() - window->pos());
}

QRegion RegionFromBitmap(const QImage &bitmap)
{
    if (bitmap.isNull())
        return {};
    const QImage image = bitmap.convertToFormat(QImage::Format_ARGB32);
    const QRgb transparent = image.pixel(0, 0);
    // The same pixels as the union of the column runs, collected as bands of rows with the
    // same runs so that the region is built in one step instead of thousands of unions.
    std::vector<QRect> rects;
    std::vector<std::pair<int, int>> previous;
    size_t bandStart = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        std::vector<std::pair<int, int>> runs;
        for (int x = 0; x < image.width();) {
            while (x < image.width() && line[x] == transparent)
                ++x;
            const int start = x;
            while (x < image.width() && line[x] != transparent)
                ++x;
            if (x > start)
                runs.emplace_back(start, x - start);
        }
        if (y > 0 && runs == previous) {
            for (size_t i = bandStart; i < rects.size(); ++i)
                rects[i].setHeight(rects[i].height() + 1);
            continue;
        }
        bandStart = rects.size();
        for (const auto &[start, length] : runs)
            rects.emplace_back(start, y, length, 1);
        previous = std::move(runs);
    }
    QRegion region;
    if (!rects.empty())
        region.setRects(rects.data(), int(rects.size()));
    return region;
}

void SetWindowShapeFromBitmap(QWidget *window, const QImage &bitmap)
{
    if (!window)
        return;
    // The shape is in the window's own units: a 2x skin is read at its 1x size.
    const QSize logical = bitmap.deviceIndependentSize().toSize();
    window->setMask(RegionFromBitmap(logical == bitmap.size() ? bitmap : bitmap.scaled(logical)));
    window->update();
}

void AfterFirstPaint(QWidget *window, std::function<void()> job)
{
    if (window)
        new FirstPaintWatcher(window, std::move(job));
    else
        QTimer::singleShot(0, qApp, std::move(job));
}

QRect ControlScreenRect(const QWidget *control)
{
    if (!control)
        return {};
    QPoint origin;
    for (const QWidget *w = control; w; w = w->parentWidget()) {
        origin += w->geometry().topLeft();
        if (w->isWindow())
            break;
    }
    return QRect(origin, control->size());
}

} // namespace velmor
