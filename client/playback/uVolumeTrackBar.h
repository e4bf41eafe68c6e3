#pragma once
// The volume bar of the player strip: a horizontal 0..100 bar whose thumb jumps to the
// place that was clicked.

#include <QSlider>

namespace velmor {

class TVolumeTrackBar : public QSlider
{
    Q_OBJECT
public:
    explicit TVolumeTrackBar(QWidget *parent = nullptr);

    // The bar value a click at x gives: (x - 2) / 150 * 100 truncated toward zero, kept
    // within 0..100.
    static int PositionAt(int x);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
};

} // namespace velmor
