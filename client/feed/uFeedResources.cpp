/*
 * Helpers for the feed views: a click filter, text splitting, resource pixmaps, and animations
 * shared by name. AttachAnimation keeps one QMovie per lower-cased resource name and records each
 * view that shows it. On each frame change, the movie repaints the views that are still visible in
 * unminimized windows, and it pauses itself when none are. ResumeAnimation restarts a paused or
 * stopped movie, and DetachAnimation drops a view and pauses the movie once no views are left.
 * Entries are added to the table but never removed here, so a movie, once made, lasts for the rest
 * of the program.
 */
#include "uFeedResources.h"

#include "uKwoPublicRes.h"
#include "uKwoPublicText.h"

#include <QHash>
#include <QMouseEvent>
#include <QMovie>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <unordered_map>

namespace velmor::feed {

namespace {

struct TSharedAnimation
{
    std::unique_ptr<QMovie> Movie;
    // Destroyed views read as null here, so frame updates skip them.
    QList<QPointer<QWidget>> Views;
};

// Single-instance helper: created on first use, lives until the end of the program.
std::unordered_map<QString, TSharedAnimation> &animations()
{
    static std::unordered_map<QString, TSharedAnimation> table;
    return table;
}

// Names that differ only in case share one movie.
QString key(const QString &resName) { return resName.toLower(); }


class TClickFilter : public QObject
{
public:
    // Parented to the widget, the filter is destroyed along with it.
    TClickFilter(QWidget *widget, std::function<void()> handler)
        : QObject(widget)
        , m_handler(std::move(handler))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = static_cast<QWidget *>(watched);
        // A release counts only after a left press, and clears the press so it cannot fire twice.
        if (event->type() == QEvent::MouseButtonPress)
            m_pressed = static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
        else if (event->type() == QEvent::MouseButtonRelease && m_pressed) {
            m_pressed = false;
            const auto *mouse = static_cast<QMouseEvent *>(event);
            // A release outside the widget cancels the click, so dragging off does nothing.
            if (mouse->button() == Qt::LeftButton && widget->rect().contains(mouse->position().toPoint()))
                m_handler();
        }
        // Returning false lets the widget itself receive every event as well.
        return false;
    }

private:
    std::function<void()> m_handler;
    bool m_pressed = false;
};

} // namespace

void OnClicked(QWidget *widget, std::function<void()> handler)
{
    new TClickFilter(widget, std::move(handler));
}

QStringList SplitTextByWidth(const QString &text, const QFontMetrics &metrics, int width)
{
    QStringList parts;
    velmor::SplitByWidth(text, metrics, width, parts);
    return parts;
}

QPixmap ResPixmap(const QString &name)
{
    const QString path = velmor::ResourcePath(name);
    // A name with no resource path yields a null pixmap.
    return path.isEmpty() ? QPixmap() : QPixmap(path);
}

void AttachAnimation(QWidget *view, const QString &resName)
{
    TSharedAnimation &entry = animations()[key(resName)];
    if (!entry.Movie) {
        entry.Movie = std::make_unique<QMovie>(velmor::ResourcePath(resName));
        entry.Movie->setCacheMode(QMovie::CacheAll);
        // The slot captures only the key and looks the entry up on each frame.
        QObject::connect(entry.Movie.get(), &QMovie::frameChanged, entry.Movie.get(), [name = key(resName)] {
            TSharedAnimation &shared = animations()[name];
            bool seen = false;
            for (const QPointer<QWidget> &each : std::as_const(shared.Views)) {
                if (each && each->isVisible() && !each->window()->isMinimized()) {
                    each->update();
                    seen = true;
                }
            }
            // A paused movie restarts on the next AttachAnimation or ResumeAnimation.
            if (!seen)
                shared.Movie->setPaused(true);
        });
    }
    entry.Views.append(view);
    ResumeAnimation(resName);
}

bool AnimationRunning(const QString &resName)
{
    auto found = animations().find(key(resName));
    return found != animations().end() && found->second.Movie && found->second.Movie->state() == QMovie::Running;
}

void ResumeAnimation(const QString &resName)
{
    auto found = animations().find(key(resName));
    if (found == animations().end() || !found->second.Movie || found->second.Views.isEmpty())
        return;
    QMovie &movie = *found->second.Movie;
    // A paused movie continues from its current frame, while a movie that is not running starts
    // over.
    if (movie.state() == QMovie::Paused)
        movie.setPaused(false);
    else if (movie.state() == QMovie::NotRunning)
        movie.start();
}

void DetachAnimation(QWidget *view, const QString &resName)
{
    auto found = animations().find(key(resName));
    if (found == animations().end())
        return;
    TSharedAnimation &entry = found->second;
    entry.Views.removeAll(view);
    // This also purges views destroyed since they were attached.
    entry.Views.removeAll(nullptr);
    // Only a running movie is paused; both the entry and the movie stay in the table.
    if (entry.Views.isEmpty() && entry.Movie && entry.Movie->state() == QMovie::Running)
        entry.Movie->setPaused(true);
}

QPixmap AnimationFrame(const QString &resName)
{
    const auto found = animations().find(key(resName));
    if (found == animations().end() || !found->second.Movie)
        return {};
    return found->second.Movie->currentPixmap();
}

} // namespace velmor::feed
