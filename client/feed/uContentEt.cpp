#include "uContentEt.h"

#include "uBlogCanvas.h"
#include "uFeedResources.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace {

constexpr int kFaceLimit = 61;

// Text of the current element's descendants, leaving the reader at its end element.
QString readElementText(QXmlStreamReader &xml)
{
    return xml.readElementText(QXmlStreamReader::IncludeChildElements);
}

bool nameIs(const QXmlStreamReader &xml, QStringView name)
{
    return xml.name().compare(name, Qt::CaseInsensitive) == 0;
}

// The "id" element inside "parms".
QString readParmsId(QXmlStreamReader &xml)
{
    QString id;
    while (xml.readNextStartElement()) {
        if (nameIs(xml, u"id"))
            id = readElementText(xml);
        else
            xml.skipCurrentElement();
    }
    return id;
}

TBlag readToken(QXmlStreamReader &xml)
{
    TBlag token;
    while (xml.readNextStartElement()) {
        if (nameIs(xml, u"text"))
            token.Text = readElementText(xml);
        else if (nameIs(xml, u"type"))
            token.Kind = readElementText(xml).trimmed().toInt();
        else if (nameIs(xml, u"parms"))
            token.ID = readParmsId(xml);
        else
            xml.skipCurrentElement();
    }
    if (token.Kind == bkFace) {
        bool ok = false;
        const int number = token.ID.trimmed().toInt(&ok);
        if (!ok || number >= kFaceLimit)
            token.Kind = bkText;
    }
    return token;
}

} // namespace

QList<TBlag> ReadBlagMarkup(const QString &markup)
{
    QList<TBlag> tokens;
    if (markup.trimmed().isEmpty())
        return tokens;
    QXmlStreamReader xml(markup);
    if (!xml.readNextStartElement())
        return {};
    while (xml.readNextStartElement())
        tokens.append(readToken(xml));
    // Drain the rest: a document that breaks later is not well-formed as a whole.
    while (!xml.atEnd())
        xml.readNext();
    if (xml.hasError())
        return {};
    return tokens;
}

QList<TExecBlag> CutByBlags(const QString &text, const QList<TBlag> &tokens)
{
    if (text.isEmpty())
        return {};
    for (const TBlag &token : tokens) {
        // An empty token text "occurs" everywhere and would never let the cut end.
        if (token.Text.isEmpty())
            continue;
        const qsizetype at = text.indexOf(token.Text);
        if (at < 0)
            continue;
        QList<TExecBlag> pieces = CutByBlags(text.left(at), tokens);
        pieces.append(TExecBlag{token.ID, token.Text, token.Text, token.Kind});
        pieces.append(CutByBlags(text.mid(at + token.Text.size()), tokens));
        return pieces;
    }
    return {TExecBlag{QString(), text, text, bkText}};
}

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
    setToolTip(piece.Key);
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
    layout(CutByBlags(text, m_tokens));
    draw();
}

void TContentEt::layout(const QList<TExecBlag> &pieces)
{
    m_placed.clear();
    TLocatePara para;
    para.Y = Top;
    for (const TExecBlag &piece : pieces) {
        if (piece.Kind == bkFace)
            placeFace(para, piece);
        else
            placeText(para, piece);
    }
    if (!para.Items.isEmpty())
        finishLine(para);
    TextHeight = para.Y - Top;
}

void TContentEt::placeText(TLocatePara &para, TExecBlag piece)
{
    const bool link = piece.Kind == bkAt || piece.Kind == bkChannel || piece.Kind == bkUrl;
    if (link && piece.Group == 0)
        piece.Group = ++m_groupCounter;
    const QFontMetrics metrics(fontOf(piece.Kind).Font);
    for (;;) {
        piece.Width = metrics.horizontalAdvance(piece.Text);
        piece.Height = metrics.height();
        if (para.X + piece.Width <= MaxWidth) {
            para.Items.append(piece);
            para.X += piece.Width;
            if (para.X == MaxWidth)
                finishLine(para);
            return;
        }
        QStringList parts = velmor::feed::SplitTextByWidth(piece.Text, metrics, MaxWidth - para.X);
        // A first character wider than a whole line still has to go somewhere.
        if (parts.first().isEmpty() && para.Items.isEmpty())
            parts = {piece.Text.left(1), piece.Text.mid(1)};
        if (!parts.first().isEmpty()) {
            TExecBlag head = piece;
            head.Text = parts.first();
            head.Width = metrics.horizontalAdvance(head.Text);
            para.Items.append(head);
        }
        finishLine(para);
        if (parts.size() < 2 || parts.at(1).isEmpty())
            return;
        piece.Text = parts.at(1);
    }
}

void TContentEt::placeFace(TLocatePara &para, TExecBlag piece)
{
    if (para.X + FaceWidth > MaxWidth && !para.Items.isEmpty())
        finishLine(para);
    piece.Width = FaceWidth;
    piece.Height = FaceHeight;
    para.Items.append(piece);
    para.X += FaceWidth;
    if (para.X >= MaxWidth)
        finishLine(para);
}

void TContentEt::finishLine(TLocatePara &para)
{
    int height = 0;
    for (const TExecBlag &item : std::as_const(para.Items))
        height = qMax(height, item.Height);
    int x = Left;
    for (TExecBlag &item : para.Items) {
        item.X = x;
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
    if (m_canvas && painter)
        m_canvas->update(Left, Top, MaxWidth, TextHeight);
}

void TContentEt::linkClicked(TEtLinkLabel *label)
{
    if (!OnLinkClick)
        return;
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
