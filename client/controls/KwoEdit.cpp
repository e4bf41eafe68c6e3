#include "KwoEdit.h"

#include "VelmorFonts.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QProxyStyle>

using namespace Qt::StringLiterals;

namespace velmor {
namespace {

constexpr QRgb kPromptColor = qRgb(160, 160, 160);
constexpr QRgb kInputColor = qRgb(0, 0, 0);
constexpr QRgb kBackground = qRgb(251, 251, 251);
constexpr int kFontPoints = 9;

// Masking shows "*" whatever the platform style's own password character is.
class StarPasswordStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return u'*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QStyle *starPasswordStyle()
{
    static QPointer<QStyle> style;
    if (!style) {
        style = new StarPasswordStyle;
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

} // namespace

TKwoEdit::TKwoEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setFont(QFont(SongTi(), kFontPoints));
    setFrame(false);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, QColor(kBackground));
    setPalette(pal);
    SetInputLook(false);
}

QColor TKwoEdit::promptColor()
{
    return QColor(kPromptColor);
}

void TKwoEdit::setHintStr(const QString &hint)
{
    m_hintStr = hint;
    setText(hint);
}

void TKwoEdit::setIsPwd(bool isPwd)
{
    m_isPwd = isPwd;
    // Only password fields take the style: a widget with a style of its own is polished
    // again, which every field on the home window would pay on the way to its first showing.
    if (isPwd && style() != starPasswordStyle())
        setStyle(starPasswordStyle());
    SetInputLook(m_inputLook);
}

void TKwoEdit::ShowPrompt()
{
    setText(m_hintStr);
    SetInputLook(false);
}

void TKwoEdit::SetInputLook(bool active)
{
    m_inputLook = active;
    QPalette pal = palette();
    pal.setColor(QPalette::Text, QColor(active ? kInputColor : kPromptColor));
    setPalette(pal);
    setEchoMode(active && m_isPwd ? QLineEdit::Password : QLineEdit::Normal);
}

void TKwoEdit::focusInEvent(QFocusEvent *event)
{
    if (text() == m_hintStr) {
        clear();
        SetInputLook(true);
    }
    // The platform would select all text when focus arrives by Tab; this field does not.
    QFocusEvent plain(event->type(), Qt::OtherFocusReason);
    QLineEdit::focusInEvent(&plain);
    if (OnEnter)
        OnEnter(this);
}

void TKwoEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (text() == m_hintStr || text().trimmed().isEmpty())
        ShowPrompt();
    if (OnExit)
        OnExit(this);
}

void TKwoEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_A && event->modifiers() == Qt::ControlModifier) {
        selectAll();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace velmor
