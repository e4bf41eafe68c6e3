/*
 * Paints the whole schedule once into an off-screen image sized to it, and paintEvent copies the
 * needed part of that image to the widget. While painting, draw records each item's start time and
 * row in m_items. MarkNow uses that list to place the on-air marker, first at construction and
 * then every minute from a timer.
 */
#include "uProgreamsPanel.h"

#include "VelmorFonts.h"
#include "uKwoPublicDate.h"
#include "uKwoPublicPicture.h"
#include "uKwoPublicRes.h"
#include "uKwoPublicText.h"

#include <algorithm>

#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace velmor {
namespace {

// Height of the painted schedule: a bar and a gap per day, a row per item.
int scheduleHeight(const TGetChannelProgramResponse &schedule)
{
    int height = 0;
    for (const auto &day : schedule.data)
        height += TProgreamPanel::kRowHeight * int(day->data.size()) + TProgreamPanel::kDayGap;
    return height;
}

} // namespace

TProgreamPanel::TProgreamPanel(QWidget *parent, const TGetChannelProgramResponse &schedule)
    : QWidget(parent), m_marker(new TImage(this)), m_minuteTimer(new QTimer(this))
{
    // paintEvent fills every dirty pixel from the surface, so the background need not be cleared
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_marker->setAutoSize(true);
    m_marker->showResPicture(u"icon_jmb_zzbf"_s);
    m_marker->hide();
    draw(schedule);
    MarkNow(QDateTime::currentDateTime());
    m_minuteTimer->setInterval(kMinuteMs);
    connect(m_minuteTimer, &QTimer::timeout, this, [this] { MarkNow(QDateTime::currentDateTime()); });
    m_minuteTimer->start();
}

void TProgreamPanel::draw(const TGetChannelProgramResponse &schedule)
{
    const int width = parentWidget() ? parentWidget()->width() : 268;
    // The surface grows with the schedule: a long schedule is never cut off.
    m_surface = QImage(width, std::max(1, scheduleHeight(schedule)), QImage::Format_RGB32);
    m_surface.fill(Qt::white);
    QPainter painter(&m_surface);
    QFont font(SongTi(), 9);
    painter.setFont(font);
    const QImage bar(ResourcePath(u"bar"_s));
    const int ascent = painter.fontMetrics().ascent();
    int y = 0;
    for (const auto &day : schedule.data) {
        painter.drawImage(0, y, bar);
        painter.setPen(QColor(98, 98, 98));
        painter.drawText(kTimeX, y + 10 + ascent, day->date);
        painter.setPen(Qt::black);
        for (std::size_t j = 0; j < day->data.size(); ++j) {
            const TGetChannelProgram &item = *day->data[j];
            const int row = y + kRowHeight * int(j) + kFirstRow;
            const QString name = item.ii_name.isEmpty() ? u"无"_s : item.ii_name;
            painter.drawText(kTimeX, row + ascent, FormatUnixMs(item.if_starttime, u"hh:nn"_s));
            painter.drawText(kNameX, row + ascent, ElideText(name, painter.fontMetrics(), kNameWidth));
            painter.drawText(kPresenterX, row + ascent, item.ei_nickname);
            // MarkNow later places the marker from this presenter column and row top.
            m_items.push_back({UnixMsToDateTime(item.if_starttime), kPresenterX, row});
        }
        y += kRowHeight * int(day->data.size()) + kDayGap;
    }
    setFixedSize(width, m_surface.height());
}

void TProgreamPanel::MarkNow(const QDateTime &t)
{
    int last = -1;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        // Start times 10:00, 11:00, 12:00: at 11:30 last is 1 and 12:00 starts later, so item 1 is
        // marked; at 12:30 nothing starts later and the marker hides; at 9:00 last is -1 and it
        // hides too.
        if (m_items[i].StartTime <= t)
            last = int(i);
    }
    const bool laterStarts = std::any_of(m_items.begin() + (last + 1), m_items.end(),
                                         [&t](const TProgreamDateInfo &item) { return item.StartTime > t; });
    m_current = laterStarts ? last : -1;
    if (m_current < 0) {
        m_marker->hide();
        return;
    }
    const TProgreamDateInfo &item = m_items[std::size_t(m_current)];
    // The marker stands 49 px right of the presenter column (x 224) and one pixel above the row.
    m_marker->move(item.PosX + kMarkerOffsetX, item.PosY - 1);
    m_marker->show();
    m_marker->raise();
}

void TProgreamPanel::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.drawImage(event->rect(), m_surface, event->rect());
}

} // namespace velmor
