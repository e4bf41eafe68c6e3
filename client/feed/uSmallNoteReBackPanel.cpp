/*
 * Paints one answered note onto a canvas. ShowReply wraps the note and the reply at 220 pixels in
 * a 9-point SongTi font and works out the total height. It then asks the background for a canvas
 * of that height and paints, top to bottom: the sent time, the note lines, the reply time, the
 * reply lines and a dotted red rule. The panel and its background start 1000 pixels tall and are
 * cut to the last painted y afterwards.
 */
#include "uSmallNoteReBackPanel.h"

#include "GetPieceVo.h"
#include "VelmorFonts.h"
#include "uBlogCanvas.h"
#include "uKwoPublicDate.h"
#include "uKwoPublicText.h"

#include <QFontMetrics>
#include <QPainter>

using namespace Qt::StringLiterals;
using namespace velmor;

namespace {

const QColor kFill(138, 234, 251);
const QColor kSentColour(66, 180, 117);
const QColor kReplyColour(0, 110, 254);
constexpr int kMargin = 12;
constexpr int kWrapWidth = 220;
constexpr int kLineGap = 12;
constexpr int kDefaultHeight = 1000;
const QString kTimePattern = u"yyyy-mm-dd hh:nn:ss"_s;

} // namespace

TSmallNoteReBackPanel::TSmallNoteReBackPanel(QWidget *parent)
    : QWidget(parent)
    , m_bg(new TBlogCanvas(this, kFill))
{
    resize(kWidth, kDefaultHeight);
    m_bg->setGeometry(0, 0, kWidth, kDefaultHeight);
}

void TSmallNoteReBackPanel::ShowReply(const TGetPieceData &note)
{
    const QFont font(SongTi(), 9);
    const QFontMetrics metrics(font);
    const int lineHeight = metrics.height();
    const QStringList noteLines = WrapTextToList(note.pi_content, metrics, kWrapWidth);
    const QStringList replyLines = WrapTextToList(note.pi_reply, metrics, kWrapWidth);
    // Each line takes lineHeight plus the 12-pixel gap, and the sent-time line takes lineHeight
    // plus 24; e.g. lineHeight 12, 2 note lines, 3 reply lines gives 12+24+48+24+72 = 180, the
    // same as y after painting.
    const int height = lineHeight + 24 + int(noteLines.size()) * (lineHeight + kLineGap) + lineHeight + kLineGap
        + int(replyLines.size()) * (lineHeight + kLineGap);

    QPainter painter(&m_bg->Canvas(height));
    painter.setFont(font);
    // drawText places text by its baseline, so adding the ascent makes y the top of the line.
    auto write = [&](int y, const QString &text) { painter.drawText(kMargin, y + metrics.ascent(), text); };
    painter.setPen(kSentColour);
    write(kMargin, u"发送时间:%1"_s.arg(FormatUnixMs(note.pi_createtime, kTimePattern)));
    int y = lineHeight + 24;
    painter.setPen(Qt::black);
    for (const QString &line : noteLines) {
        write(y, line);
        y += lineHeight + kLineGap;
    }
    painter.setPen(kReplyColour);
    write(y, u"回复时间:%1"_s.arg(FormatUnixMs(note.pi_replytime, kTimePattern)));
    y += lineHeight + kLineGap;
    painter.setPen(Qt::black);
    for (const QString &line : replyLines) {
        write(y, line);
        y += lineHeight + kLineGap;
    }
    QPen dotted(Qt::red);
    dotted.setStyle(Qt::DotLine);
    painter.setPen(dotted);
    // Drawn one pixel above the final y, so the rule stays inside the panel once it is cut to
    // height y.
    painter.drawLine(kMargin, y - 1, 224, y - 1);
    painter.end();

    resize(kWidth, y);
    m_bg->setGeometry(0, 0, kWidth, y);
    m_bg->update();
}
