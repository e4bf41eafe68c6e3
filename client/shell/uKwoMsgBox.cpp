/*
 * Opens message boxes that do not block the caller. KwoMessageBox turns every line break into a
 * line feed and creates a box on the owner that deletes itself when closed. It passes the clicked
 * standard button to an optional callback when the box finishes. The designed boxes only supply
 * fixed texts, captions and buttons.
 */
#include "uKwoMsgBox.h"

namespace velmor {

QMessageBox *KwoMessageBox(QWidget *owner, const QString &text, const QString &caption,
                           QMessageBox::StandardButtons buttons, QMessageBox::Icon icon,
                           MsgBoxAnswer answer)
{
    QString shown = text;
    // CR LF pairs are replaced first, so "a\r\nb" gives one break, not two; the lone "\r" of the
    // designed texts then becomes "\n".
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    auto *box = new QMessageBox(icon, caption, shown, buttons, owner);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Plain text keeps text that looks like markup from being shown as rich text.
    box->setTextFormat(Qt::PlainText);
    // The box is the context object, so the connection ends when the box is destroyed.
    QObject::connect(box, &QMessageBox::finished, box, [box, answer = std::move(answer)] {
        if (answer)
            answer(box->standardButton(box->clickedButton()));
    });
    // open() shows the box window-modal and returns at once; the answer comes later, through the
    // callback.
    box->open();
    return box;
}

QMessageBox *ShowBossKeyRefusedBox(QWidget *owner)
{
    return KwoMessageBox(owner,
                         QStringLiteral(u"抱歉，修改老板键失败。\r您输入的热键可能已经被占用或热键无效，请重新输入，谢谢。"),
                         QStringLiteral(u"提示"));
}

QMessageBox *AskRestartForUpdateBox(QWidget *owner, MsgBoxAnswer answer)
{
    return KwoMessageBox(owner, QStringLiteral(u"Velmor社交电台有更新，是否立即重启应用程序完成升级？"),
                         QStringLiteral(u"升级提示"), QMessageBox::Yes | QMessageBox::No,
                         QMessageBox::Question, std::move(answer));
}

QMessageBox *ShowPictureTooLargeBox(QWidget *owner, int limitMb)
{
    return KwoMessageBox(owner, QStringLiteral(u"图片文件最大支持%1M").arg(limitMb), QStringLiteral(u"提示"));
}

QMessageBox *ShowVoiceTooLargeBox(QWidget *owner, int limitMb)
{
    return KwoMessageBox(owner, QStringLiteral(u"语音文件最大支持%1M").arg(limitMb), QStringLiteral(u"提示"));
}

} // namespace velmor
