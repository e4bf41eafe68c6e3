#pragma once
// Records the text of every hint window as it shows: a hint frees itself after a second, so
// looking at the screen later could miss one. For tests that link the client's shell.

#include "uErrorHintFrm.h"

#include <QApplication>
#include <QEvent>
#include <QStringList>

namespace velmor::test {

class HintRecorder : public QObject
{
public:
    HintRecorder() { qApp->installEventFilter(this); }
    ~HintRecorder() override { qApp->removeEventFilter(this); }
    QStringList texts;

protected:
    // Looks at the event only for a hint: the events that workers post to their hand-back
    // timers are handed over inside Qt, and become readable here only in the timer's slot.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *hint = qobject_cast<TfrmErrorHint *>(watched);
        if (hint && event->type() == QEvent::Show)
            texts << hint->text();
        return false;
    }
};

} // namespace velmor::test
