#pragma once
// The message boxes that ask or refuse: window-modal, owned by the asking window, with the
// system's captions. They return at once; the answer arrives in the callback.

#include <QMessageBox>

#include <functional>

namespace velmor {

using MsgBoxAnswer = std::function<void(QMessageBox::StandardButton)>;

// Opens a message box; "\r" in the text breaks the line, as the designed texts expect.
QMessageBox *KwoMessageBox(QWidget *owner, const QString &text, const QString &caption,
                           QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                           QMessageBox::Icon icon = QMessageBox::NoIcon, MsgBoxAnswer answer = {});

// The designed boxes.
QMessageBox *ShowBossKeyRefusedBox(QWidget *owner);
QMessageBox *AskRestartForUpdateBox(QWidget *owner, MsgBoxAnswer answer);
QMessageBox *ShowPictureTooLargeBox(QWidget *owner, int limitMb);
QMessageBox *ShowVoiceTooLargeBox(QWidget *owner, int limitMb);

} // namespace velmor
