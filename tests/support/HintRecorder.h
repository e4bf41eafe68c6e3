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
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *hint = qobject_cast<TfrmErrorHint *>(watched))
                texts << hint->text();
        }
        return false;
    }
};

} // namespace velmor::test
