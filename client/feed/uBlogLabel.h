#pragma once
// A one-line text label of the message panels, sized to its text and painted directly
// (panels hold several of these; a full QLabel each would cost more than the text).

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <functional>

class TBlogLabel : public QWidget
{
    Q_OBJECT
public:
    TBlogLabel(QWidget *parent, const QFont &font, const QColor &colour);

    QString Caption() const { return m_caption; }
    // Sets the text and sizes the label to it.
    void SetCaption(const QString &caption);
    QColor Colour() const { return m_hovering && m_hoverColour.isValid() ? m_hoverColour : m_colour; }
    bool Underlined() const { return m_hovering && m_hoverColour.isValid(); }
    // Under the pointer the text takes this colour and is underlined.
    void SetHoverLook(const QColor &colour) { m_hoverColour = colour; }
    // Hand cursor and a click handler.
    void SetClick(std::function<void()> handler);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_caption;
    QFont m_font;
    QColor m_colour;
    QColor m_hoverColour;
    bool m_hovering = false;
};
