/*
 * Shared helpers for the writing windows: image buttons whose picture and hover follow a usable
 * flag, a byte counter against kComposerMaxBytes, and the emoticon picker. TAttachments ties a
 * strip of attachments to the picture and voice buttons. Attaching a file disables its button and
 * shows the strip. Any removal, from the strip's delete notice or from Clear, re-enables the
 * buttons of empty slots, hides an empty strip and runs the changed callback.
 */
#include "uComposerKit.h"

#include "VelmorFonts.h"
#include "uEmoticons.h"
#include "uKwoImgMouseOpt.h"
#include "uKwoMsgBox.h"
#include "uKwoPublicPicture.h"
#include "uKwoPublicText.h"
#include "uKwoRichEdit.h"
#include "uPicPanel.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>

using namespace Qt::StringLiterals;

namespace velmor {
namespace {

constexpr int kCounterPixels = 16;
constexpr int kPictureLimitMb = 2;
constexpr int kVoiceLimitMb = 5;
const QString kPicturePrefix = u"bt_pic"_s;
const QString kVoicePrefix = u"bt_yy"_s;

} // namespace

TImage *NewComposerButton(QWidget *parent, const QPoint &at, const QSize &size, const QString &prefix)
{
    auto *button = new TImage(parent);
    button->setGeometry(QRect(at, size));
    LoadResImage(*button, prefix + u"1"_s);
    AttachImgMouseEvent(button, imfMouseMove | imfMouseDown | imfMouseUp, kImgButtonTag, prefix);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

void SetButtonUsable(TImage *button, const QString &prefix, bool usable)
{
    // The hint carries the hover prefix; an empty hint means no hover pictures.
    button->setHint(usable ? prefix : QString());
    LoadResImage(*button, prefix + (usable ? u"1"_s : u"0"_s));
    button->setEnabled(usable);
}

int RemainingBytes(const TKwoRichEdit &edit)
{
    // Goes negative once the text is over the limit: 150 bytes of text gives -10, which
    // ShowRemaining paints red.
    return kComposerMaxBytes - int(GbkByteLength(RichEditToText(edit)));
}

void ShowRemaining(QLabel *counter, int remaining)
{
    counter->setText(QString::number(remaining));
    QPalette palette = counter->palette();
    palette.setColor(QPalette::WindowText, remaining < 0 ? QColor(Qt::red) : QColor(Qt::black));
    counter->setPalette(palette);
}

void SetCounterFont(QLabel *counter)
{
    QFont font(HeiTi());
    font.setPixelSize(kCounterPixels);
    font.setBold(true);
    counter->setFont(font);
}

void PickEmoticon(QWidget *window, TKwoRichEdit *edit, TDataModule1 &bossKeys)
{
    TfrmExpression &picker = frmExpression();
    // The picker outlives this call, so the edit is held through a QPointer, and a choice made
    // after the edit is gone does nothing.
    picker.ExprSelectedEvent = [target = QPointer<TKwoRichEdit>(edit)](QObject *, const TExpression &expression) {
        if (!target)
            return;
        InsertGifFace(*target, expression.ID);
        target->setFocus();
    };
    picker.ShowAt(QPoint(window->x() + 4, window->y() + window->height() + 1), bossKeys);
}

TAttachments::TAttachments(QWidget *window, TPicPanelBig *strip, TImage *pictureButton, TImage *voiceButton,
                           std::function<void()> changed)
    : m_window(window)
    , m_strip(strip)
    , m_picture(pictureButton)
    , m_voice(voiceButton)
    , m_changed(std::move(changed))
{
    // A removal made inside the strip takes the same path as Clear.
    m_strip->NoticeDelEvent = [this](QObject *) { removed(); };
}

bool TAttachments::Attach(int kind, const QString &file)
{
    const QFileInfo info(file);
    // A path that is not a regular file returns true with nothing attached, so the caller sees no
    // error.
    if (!info.isFile())
        return true;
    const bool picture = kind == akPicture;
    // The limits are in bytes: 2097152 is 2 MB and 5242880 is 5 MB, matching the figures passed to
    // the message boxes.
    if (info.size() > (picture ? kPictureLimit : kVoiceLimit)) {
        if (picture)
            ShowPictureTooLargeBox(m_window, kPictureLimitMb);
        else
            ShowVoiceTooLargeBox(m_window, kVoiceLimitMb);
        return false;
    }
    m_strip->AddAttachment(kind, file);
    m_strip->show();
    SetButtonUsable(picture ? m_picture : m_voice, picture ? kPicturePrefix : kVoicePrefix, false);
    m_changed();
    return true;
}

QString TAttachments::File(int kind) const
{
    const TPicPanel *item = m_strip->FindAttachment(kind);
    return item ? item->FilePath() : QString();
}

void TAttachments::Choose(int kind)
{
    // While the slot is taken, no dialog opens, so at most one file of each kind is attached.
    if (m_strip->FindAttachment(kind)) {
        m_strip->show();
        return;
    }
    const QString filter = kind == akPicture ? u"图片文件(jpg;png) (*.jpg *.jpeg *.png)"_s : u"音频文件(mp3) (*.mp3)"_s;
    auto *dialog = new QFileDialog(m_window, {}, {}, filter);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    // The dialog deletes itself on close, and the connection ends with m_window. Attach's return
    // value is dropped; the message box is the only feedback.
    QObject::connect(dialog, &QFileDialog::fileSelected, m_window, [this, kind](const QString &file) { Attach(kind, file); });
    dialog->open();
}

void TAttachments::Clear()
{
    m_strip->ClearAttachments();
    removed();
}

void TAttachments::removed()
{
    if (!m_strip->FindAttachment(akPicture))
        SetButtonUsable(m_picture, kPicturePrefix, true);
    if (!m_strip->FindAttachment(akVoice))
        SetButtonUsable(m_voice, kVoicePrefix, true);
    if (m_strip->ItemCount() == 0)
        m_strip->hide();
    m_changed();
}

} // namespace velmor
