#pragma once
// The single-line input of the login, registration, settings and channel windows: an empty,
// unfocused field shows a grey prompt inside itself; password fields mask only what is typed.

#include "KwoEvents.h"

#include <QLineEdit>

namespace velmor {

class TKwoEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QString HintStr READ HintStr WRITE setHintStr)
    Q_PROPERTY(bool IsPwd READ IsPwd WRITE setIsPwd)
public:
    explicit TKwoEdit(QWidget *parent = nullptr);

    QString HintStr() const { return m_hintStr; }
    // Also puts the prompt into the field as its text.
    void setHintStr(const QString &hint);
    bool IsPwd() const { return m_isPwd; }
    void setIsPwd(bool isPwd);

    // Prompt text in the prompt look (windows clear a form with it).
    void ShowPrompt();
    // Input look when active (after a remembered value was put in), prompt look otherwise.
    void SetInputLook(bool active);
    bool isInputLook() const { return m_inputLook; }

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

    static QColor promptColor();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_hintStr;
    bool m_isPwd = false;
    bool m_inputLook = false;
};

} // namespace velmor
