#pragma once
// One answered note: the listener's note to the programme and the host's reply, each with
// its time, painted once onto the panel's background.

#include <QWidget>

class TBlogCanvas;

namespace velmor {
class TGetPieceData;
} // namespace velmor

class TSmallNoteReBackPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 267;

    explicit TSmallNoteReBackPanel(QWidget *parent = nullptr);

    // Paints the note and the reply; the panel's height is final afterwards.
    void ShowReply(const velmor::TGetPieceData &note);

    TBlogCanvas *Background() const { return m_bg; }

private:
    TBlogCanvas *m_bg;
};
