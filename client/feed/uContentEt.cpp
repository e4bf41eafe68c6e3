/*
 * Lays out a message's rich text and builds its parts. SetContent reads the markup into tokens and
 * cuts the text into pieces. layout places the pieces in lines within MaxWidth, stops when a new
 * line would start at MaxTextHeight, and then adds the cut mark. draw turns each placed item into
 * an animated TEtFacePicture child, a TEtLinkLabel child, or plain text painted once onto the
 * shared canvas. Link labels of one link share a group, so they underline together, and clicks
 * come back through linkClicked to OnLinkClick.
 */
#include "uContentEt.h"

#include "uBlogCanvas.h"
#include "uFeedResources.h"
#include "uKwoPublicText.h"

#include <QEnterEvent>
#include <QShowEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace {

// Characters of a piece measured at once: enough for any line, few enough that text
// without width cannot make the measuring quadratic in the piece length.
constexpr qsizetype kLineWindow = 256;

qsizetype lineWindow(QStringView rest)
{
    // For example, a rest of 1000 characters gives a window of 256 and a rest of 40 gives 40. If
    // character 256 is the high half of a pair, the window becomes 257.
    qsizetype window = qMin(rest.size(), kLineWindow);
    // Never end the window between the two halves of a character.
    if (window < rest.size() && rest.at(window - 1).isHighSurrogate())
        ++window;
    return window;
}

// The sum of the piece lengths; SetContent compares it with the text length to tell whether
// cutting dropped a tail.
qsizetype coveredLength(const QList<TExecBlag> &pieces)
{
    qsizetype length = 0;
    for (const TExecBlag &piece : pieces)
        length += piece.Text.size();
    return length;
}

} // namespace

// ---------------------------------------------------------------------------------------

TEtLinkLabel::TEtLinkLabel(QWidget *panel, const TExecBlag &piece, const TEtFont &font)
    : QWidget(panel)
    , m_caption(piece.Text)
    , m_font(font.Font)
    , m_color(font.Color)
    , m_group(piece.Group)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
    setToolTip(velmor::PlainToolTip(piece.Key));
    setGeometry(piece.X, piece.Y + 1, piece.Width, piece.Height);
}

void TEtLinkLabel::SetUnderline(bool on)
{
    if (m_font.underline() == on)
        return;
    m_font.setUnderline(on);
    update();
}

void TEtLinkLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(m_font);
    painter.setPen(m_color);
    painter.drawText(0, QFontMetrics(m_font).ascent(), m_caption);
}

void TEtLinkLabel::underlineGroup(bool on)
{
    const QWidget *panel = parentWidget();
    if (!panel)
        return SetUnderline(on);
    // All parts of one link, including parts wrapped onto other lines, carry the same group, so
    // hovering any part underlines them all. Only direct children of the panel are searched.
    const auto labels = panel->findChildren<TEtLinkLabel *>(Qt::FindDirectChildrenOnly);
    for (TEtLinkLabel *label : labels) {
        if (label->m_group == m_group)
            label->SetUnderline(on);
    }
}

void TEtLinkLabel::enterEvent(QEnterEvent *event)
{
    underlineGroup(true);
    QWidget::enterEvent(event);
}

void TEtLinkLabel::leaveEvent(QEvent *event)
{
    underlineGroup(false);
    QWidget::leaveEvent(event);
}

void TEtLinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // A click counts only when the release is still inside the label, so dragging off cancels it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && OnClick)
        OnClick(this);
}

// ---------------------------------------------------------------------------------------

TEtFacePicture::TEtFacePicture(QWidget *panel, const QString &resName)
    : QWidget(panel)
    , m_resName(resName)
{
    setAttribute(Qt::WA_TranslucentBackground);
    velmor::feed::AttachAnimation(this, m_resName);
}

TEtFacePicture::~TEtFacePicture()
{
    velmor::feed::DetachAnimation(this, m_resName);
}

bool TEtFacePicture::HasPicture() const
{
    return !velmor::feed::AnimationFrame(m_resName).isNull();
}

void TEtFacePicture::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    velmor::feed::ResumeAnimation(m_resName);
}

void TEtFacePicture::paintEvent(QPaintEvent *)
{
    const QPixmap frame = velmor::feed::AnimationFrame(m_resName);
    if (frame.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(rect(), frame);
}

// ---------------------------------------------------------------------------------------

struct TContentEt::TLocatePara
{
    QList<TExecBlag> Items; // the current line
    int Y = 0;
    int X = 0;              // used width of the current line
};

TContentEt::TContentEt(QWidget *panel, TBlogCanvas *canvas)
    : m_panel(panel)
    , m_canvas(canvas)
{
}

TContentEt::~TContentEt()
{
    // m_controls holds QPointers, so a child the panel already deleted is null here, and deleting
    // null does nothing.
    for (const QPointer<QWidget> &control : m_controls)
        delete control.data();
}

const TEtFont &TContentEt::fontOf(int kind) const
{
    switch (kind) {
    case bkAt:
        return AtFont;
    case bkChannel:
        return ChannelFont;
    case bkUrl:
        return UrlFont;
    default:
        return TextFont;
    }
}

void TContentEt::SetContent(const QString &text, const QString &markup)
{
    m_tokens = ReadBlagMarkup(markup);
    const QList<TExecBlag> pieces = CutByBlags(text, m_tokens);
    // cutShort means the pieces cover less than the text, so the cut mark is needed even if every
    // piece fits.
    layout(pieces, coveredLength(pieces) < text.size());
    draw();
}

void TContentEt::layout(const QList<TExecBlag> &pieces, bool cutShort)
{
    m_placed.clear();
    m_cut = cutShort;
    TLocatePara para;
    para.Y = Top;
    for (const TExecBlag &piece : pieces) {
        const bool placed = piece.Kind == bkFace ? placeFace(para, piece) : placeText(para, piece);
        if (!placed) {
            m_cut = true;
            break;
        }
    }
    // The cut mark may pass MaxTextHeight, so it lands after the last line placed even when that
    // line starts past the bound.
    if (m_cut)
        placeText(para, TExecBlag{QString(), kCutMark, kCutMark, bkText}, /*mayPassBound=*/true);
    if (!para.Items.isEmpty())
        finishLine(para);
    // For example, with Top 5, two lines of height 14 and LineSpace 4, para.Y ends at 5 + 36 = 41
    // and TextHeight is 36.
    TextHeight = para.Y - Top;
}

bool TContentEt::lineStartsBeyondBound(const TLocatePara &para) const
{
    // Only a line not yet begun can be refused; a started line is always finished, even past the
    // bound.
    return para.Items.isEmpty() && para.Y - Top >= MaxTextHeight;
}

// Only a window of the piece's rest is measured at a time and the rest is never copied,
// so a long piece costs time in proportion to what is placed, not to its length per line.
bool TContentEt::placeText(TLocatePara &para, TExecBlag piece, bool mayPassBound)
{
    const bool link = piece.Kind == bkAt || piece.Kind == bkChannel || piece.Kind == bkUrl;
    // A link gets its group once, before it is wrapped, so every part of it shares that group.
    if (link && piece.Group == 0)
        piece.Group = ++m_groupCounter;
    const QFontMetrics metrics(fontOf(piece.Kind).Font);
    const QString text = piece.Text;
    piece.Height = metrics.height();
    qsizetype from = 0;
    auto placeHead = [&](const QString &head) {
        TExecBlag item = piece;
        item.Text = head;
        item.Width = metrics.horizontalAdvance(head);
        para.Items.append(item);
        para.X += item.Width;
        from += head.size();
    };
    for (;;) {
        if (!mayPassBound && lineStartsBeyondBound(para))
            return false;
        const QStringView rest = QStringView(text).sliced(from);
        const qsizetype window = lineWindow(rest);
        // Fast path for a short rest that fits on the line. A line that ends exactly at MaxWidth
        // is closed at once.
        if (window == rest.size() && para.X + metrics.horizontalAdvance(rest.toString()) <= MaxWidth) {
            placeHead(rest.toString());
            if (para.X == MaxWidth)
                finishLine(para);
            return true;
        }
        // The code takes the first part as what goes on the current line, given the width left on
        // it.
        QStringList parts = velmor::feed::SplitTextByWidth(rest.first(window).toString(), metrics, MaxWidth - para.X);
        if (parts.size() < 2 && window < rest.size()) {
            // The whole window fits: the line goes on with the rest.
            placeHead(parts.first());
            continue;
        }
        // A first character wider than a whole line still has to go somewhere.
        if (parts.first().isEmpty() && para.Items.isEmpty())
            parts = {rest.first(1).toString(), rest.sliced(1).toString()};
        // An empty first part on a line that already holds items means nothing more fits: the line
        // is closed and the same text is retried on a fresh line.
        if (!parts.first().isEmpty())
            placeHead(parts.first());
        finishLine(para);
        // The remaining parts of the split are dropped; the next pass measures the rest again from
        // `from`, on the new line.
        if (from >= text.size())
            return true;
    }
}

bool TContentEt::placeFace(TLocatePara &para, TExecBlag piece)
{
    // A face wraps only when the line already holds something, so a face wider than MaxWidth still
    // goes on an empty line.
    if (para.X + FaceWidth > MaxWidth && !para.Items.isEmpty())
        finishLine(para);
    if (lineStartsBeyondBound(para))
        return false;
    piece.Width = FaceWidth;
    piece.Height = FaceHeight;
    para.Items.append(piece);
    para.X += FaceWidth;
    if (para.X >= MaxWidth)
        finishLine(para);
    return true;
}

void TContentEt::finishLine(TLocatePara &para)
{
    int height = 0;
    for (const TExecBlag &item : std::as_const(para.Items))
        height = qMax(height, item.Height);
    int x = Left;
    for (TExecBlag &item : para.Items) {
        item.X = x;
        // Items align at the bottom of the line. With line height 20 and LineSpace 4, a 14-high
        // text item gets Y = para.Y + 10 and a 20-high face gets para.Y + 4.
        item.Y = para.Y + height + LineSpace - item.Height;
        x += item.Width;
        m_placed.append(item);
    }
    para.Items.clear();
    para.Y += height + LineSpace;
    para.X = 0;
}

void TContentEt::draw()
{
    // One painter is opened at the first plain text and kept for all of it; Canvas grows the image
    // to Top + TextHeight first.
    std::unique_ptr<QPainter> painter;
    for (const TExecBlag &item : std::as_const(m_placed)) {
        if (item.Kind == bkFace) {
            auto *face = new TEtFacePicture(m_panel, u"face_"_s + item.ID + u"_1"_s);
            face->setGeometry(item.X, item.Y + 1, FaceWidth, FaceHeight);
            face->show();
            m_controls.emplace_back(face);
        } else if (item.Group != 0) {
            auto *label = new TEtLinkLabel(m_panel, item, fontOf(item.Kind));
            label->OnClick = [this](TEtLinkLabel *sender) { linkClicked(sender); };
            label->show();
            m_controls.emplace_back(label);
        } else if (m_canvas) {
            if (!painter) {
                painter = std::make_unique<QPainter>(&m_canvas->Canvas(Top + TextHeight));
                painter->setFont(TextFont.Font);
                painter->setPen(TextFont.Color);
            }
            painter->drawText(item.X, item.Y + QFontMetrics(TextFont.Font).ascent(), item.Text);
        }
    }
    // Only the text area is repainted; links and faces are widgets and paint themselves.
    if (m_canvas && painter)
        m_canvas->update(Left, Top, MaxWidth, TextHeight);
}

void TContentEt::linkClicked(TEtLinkLabel *label)
{
    if (!OnLinkClick)
        return;
    // The first placed item whose key matches the label's hint decides; the parts of one link are
    // copies of one piece and share its key.
    for (const TExecBlag &item : std::as_const(m_placed)) {
        if (item.Key != label->Hint())
            continue;
        if (item.Kind == bkAt)
            OnLinkClick(4, item.ID);
        else if (item.Kind == bkChannel)
            OnLinkClick(15, item.ID);
        else if (item.Kind == bkUrl)
            OnLinkClick(16, item.Key);
        return;
    }
}

QList<TEtLinkLabel *> TContentEt::Links() const
{
    QList<TEtLinkLabel *> links;
    for (const QPointer<QWidget> &control : m_controls) {
        if (auto *label = qobject_cast<TEtLinkLabel *>(control.data()))
            links.append(label);
    }
    return links;
}

QList<TEtFacePicture *> TContentEt::Faces() const
{
    QList<TEtFacePicture *> faces;
    for (const QPointer<QWidget> &control : m_controls) {
        if (auto *face = qobject_cast<TEtFacePicture *>(control.data()))
            faces.append(face);
    }
    return faces;
}
