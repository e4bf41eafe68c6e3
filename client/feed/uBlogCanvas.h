#pragma once
// The background picture of a message panel: plain text, the speech bubble and the
// separator are painted once onto its canvas, and the widget only shows that canvas.

#include <QColor>
#include <QImage>
#include <QWidget>

#include <functional>

class TBlogCanvas : public QWidget
{
    Q_OBJECT
public:
    // The canvas grows on demand instead of being allocated 1000 pixels high at once, so a
    // short panel does not clear a megabyte of pixels it never shows.
    explicit TBlogCanvas(QWidget *parent, const QColor &fill = Qt::white);

    // The canvas, at least as wide as the widget and `bottom` pixels high.
    QImage &Canvas(int bottom);
    QColor FillColor() const { return m_fill; }

    // Forwarded mouse moves, so that moving onto the background ends a button's hover.
    std::function<void(QMouseEvent *)> OnMouseMoveNew;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QImage m_canvas;
    QColor m_fill;
};
