/*
 * Draws its caption itself, in its own font and colour, and resizes to the caption's advance and
 * line height. Under the pointer it switches to the hover colour plus underline, but only when a
 * hover colour was set.
 */
#include "uBlogLabel.h"

#include "uFeedResources.h"

#include <QFontMetrics>
#include <QPainter>

TBlogLabel::TBlogLabel(QWidget *parent, const QFont &font, const QColor &colour)
    : QWidget(parent)
    , m_font(font)
    , m_colour(colour)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void TBlogLabel::SetCaption(const QString &caption)
{
    m_caption = caption;
    const QFontMetrics metrics(m_font);
    resize(metrics.horizontalAdvance(caption), metrics.height());
    update();
}

void TBlogLabel::SetClick(std::function<void()> handler)
{
    setCursor(Qt::PointingHandCursor);
    velmor::feed::OnClicked(this, std::move(handler));
}

void TBlogLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QFont font = m_font;
    // The underline and the colour both follow the hover state through Underlined and Colour, so a
    // label without a hover colour looks the same under the pointer.
    font.setUnderline(Underlined());
    painter.setFont(font);
    painter.setPen(Colour());
    painter.drawText(0, QFontMetrics(m_font).ascent(), m_caption);
}

void TBlogLabel::enterEvent(QEnterEvent *event)
{
    m_hovering = true;
    // Repaints only when the look can change; without a hover colour, entering changes nothing
    // visible.
    if (m_hoverColour.isValid())
        update();
    QWidget::enterEvent(event);
}

void TBlogLabel::leaveEvent(QEvent *event)
{
    m_hovering = false;
    if (m_hoverColour.isValid())
        update();
    QWidget::leaveEvent(event);
}
