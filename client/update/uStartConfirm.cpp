/*
 * Confirms a good start once the home window has been shown and kGoodStartMs has passed. The
 * watcher is a child of the home window, so a window destroyed before then takes the confirmation
 * with it.
 */
#include "uStartConfirm.h"

#include "uUpdateFolder.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace velmor {
namespace {

class TShownWatcher : public QObject
{
public:
    TShownWatcher(QWidget *home, const QString &appDir)
        : QObject(home)
        , m_folder(appDir)
    {
        home->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            // Removed at once, so that a later show of the same window starts no second timer.
            watched->removeEventFilter(this);
            QTimer::singleShot(kGoodStartMs, this, [this] {
                m_folder.ConfirmStart(QCoreApplication::applicationPid());
                deleteLater();
            });
        }
        return false;
    }

private:
    TUpdateFolder m_folder;
};

} // namespace

void ConfirmGoodStartWhenShown(QWidget *home, const QString &appDir)
{
    if (TUpdateFolder(appDir).StartConfirmationExpected())
        new TShownWatcher(home, appDir);
}

} // namespace velmor
