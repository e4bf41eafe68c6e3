#pragma once
// The small player strip of a voice piece inside a message panel: status picture, position,
// length and a play/stop button. The piece plays on the one voice player; the button's
// resource prefix (its Hint) is also the strip's state: "bt_bf_" idle, "bt_bfzt_" started.

#include <QLabel>
#include <QTimer>
#include <QWidget>

namespace velmor {

class TImage;

class TVoicePnl : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString PosText READ PosText WRITE setPosText)
    Q_PROPERTY(QString DurationText READ DurationText WRITE setDurationText)
    Q_PROPERTY(QString VoiceUrl READ VoiceUrl WRITE setVoiceUrl)
    Q_PROPERTY(QString VoiceID READ VoiceID WRITE setVoiceID)
public:
    explicit TVoicePnl(QWidget *parent = nullptr);

    QString PosText() const { return lblPos->text(); }
    void setPosText(const QString &text) { setLabelText(lblPos, text); }
    QString DurationText() const { return lblDuration->text(); }
    void setDurationText(const QString &text) { setLabelText(lblDuration, text); }
    // The address of a message's piece: played only when it is a network stream.
    QString VoiceUrl() const { return m_voiceUrl; }
    void setVoiceUrl(const QString &url) { m_voiceUrl = url; m_ownFile = false; }
    // A piece the client made or the user picked (the composer): a local file.
    void setOwnVoiceFile(const QString &path) { m_voiceUrl = path; m_ownFile = true; }
    QString VoiceID() const { return m_voiceID; }
    void setVoiceID(const QString &id) { m_voiceID = id; }

    // Takes over the display when the player holds this strip's piece (a panel re-created
    // while its piece plays).
    void SyncWithPlayer();

    // The play/stop button: a click toggles between starting and stopping the piece.
    void imgPlayClick();
    // One poll of the voice player, every 1000 ms while the piece is this strip's.
    void tmrPollTimer();

    TImage *imgBack = nullptr;
    TImage *imgStatus = nullptr;
    QLabel *lblPos = nullptr;
    QLabel *lblDuration = nullptr;
    TImage *imgPlay = nullptr;
    QTimer *tmrPoll = nullptr;

private:
    void setupUi();
    // Pieces of an hour or more show "hh:mm:ss": the label grows with its text.
    static void setLabelText(QLabel *label, const QString &text);
    void showButtonLook(const QString &prefix);
    void showState(int state);

    QString m_voiceUrl;
    bool m_ownFile = false;
    QString m_voiceID;
};

} // namespace velmor
