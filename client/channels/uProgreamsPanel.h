#pragma once
// The painted schedule: for each day a header bar with the date, for each programme item
// its start time, name and presenter, and an animated marker at the item on air now. The
// drawing surface is as tall as the schedule, however long it is.

#include "GetChannelProgramVo.h"

#include <QDateTime>
#include <QImage>
#include <QWidget>

#include <vector>

class QTimer;

namespace velmor {

class TImage;

// Where one item was painted, and when it starts.
struct TProgreamDateInfo
{
    QDateTime StartTime;
    int PosX = 0;
    int PosY = 0;
};

class TProgreamPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kBarHeight = 33;
    static constexpr int kRowHeight = 23;
    static constexpr int kFirstRow = 46;
    static constexpr int kDayGap = 36;
    static constexpr int kTimeX = 10;
    static constexpr int kNameX = 75;
    static constexpr int kNameWidth = 80;
    static constexpr int kPresenterX = 175;
    static constexpr int kMarkerOffsetX = 49;
    static constexpr int kMinuteMs = 60000;

    TProgreamPanel(QWidget *parent, const TGetChannelProgramResponse &schedule);

    // Places the on-air marker for time t: at the last item that started at or before t,
    // provided a later item starts after t; hidden otherwise.
    void MarkNow(const QDateTime &t);
    // The item the marker stands at, or -1 while it is hidden.
    int CurrentItem() const { return m_current; }
    const std::vector<TProgreamDateInfo> &Items() const { return m_items; }
    const QImage &Surface() const { return m_surface; }
    TImage *Marker() const { return m_marker; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void draw(const TGetChannelProgramResponse &schedule);

    QImage m_surface;
    TImage *m_marker;
    QTimer *m_minuteTimer;
    std::vector<TProgreamDateInfo> m_items;
    int m_current = -1;
};

} // namespace velmor
