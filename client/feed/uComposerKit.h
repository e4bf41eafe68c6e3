#pragma once
// What every writing window shares (the composer, the private conversation): image buttons
// with their hover pictures, the counter of bytes left, the emoticon picker, and one picture
// and one voice file attached with their size limits.

#include <QString>

#include <functional>

class QLabel;
class QPoint;
class QSize;
class QWidget;
class TPicPanelBig;

namespace velmor {

class TDataModule1;
class TImage;
class TKwoRichEdit;

inline constexpr int kComposerMaxBytes = 140;  // bytes of the system code page
inline constexpr qint64 kPictureLimit = 2097152;
inline constexpr qint64 kVoiceLimit = 5242880;

// An image button showing `prefix` + "1", with the hover pictures of that prefix.
TImage *NewComposerButton(QWidget *parent, const QPoint &at, const QSize &size, const QString &prefix);
// Usable: hover prefix, picture "1", enabled; else no hover, picture "0", disabled.
void SetButtonUsable(TImage *button, const QString &prefix, bool usable);
// kComposerMaxBytes minus the byte length of the edit's text with emoticon codes.
int RemainingBytes(const TKwoRichEdit &edit);
// The counter shows `remaining`, red below 0.
void ShowRemaining(QLabel *counter, int remaining);
// The counter's font: "黑体" 16 pixels bold.
void SetCounterFont(QLabel *counter);
// Opens the emoticon picker under `window`, on the boss-key window list of `bossKeys` while
// it is open; a chosen emoticon goes into `edit`.
void PickEmoticon(QWidget *window, TKwoRichEdit *edit, TDataModule1 &bossKeys);

// The picture (slot 0) and voice (slot 1) of a writing window: its strip and its two buttons.
class TAttachments
{
public:
    // `changed` runs after every attach and removal (the window updates its send button).
    TAttachments(QWidget *window, TPicPanelBig *strip, TImage *pictureButton, TImage *voiceButton,
                 std::function<void()> changed);

    // False (and a message box) for a file over the limit; a missing file is ignored.
    bool Attach(int kind, const QString &file);
    QString File(int kind) const;
    // Shows the strip when `kind` is attached, else lets the user choose a file.
    void Choose(int kind);
    // Empties and hides the strip; both buttons usable again.
    void Clear();

private:
    void removed();

    QWidget *m_window;
    TPicPanelBig *m_strip;
    TImage *m_picture;
    TImage *m_voice;
    std::function<void()> m_changed;
};

} // namespace velmor
