#pragma once
// The gallery window: every resource of the skin, grouped, with its name; sample windows
// put together from the pieces; the hint window; and the client's own controls.

#include <QScrollArea>
#include <QWidget>

namespace velmor::gallery {

// A panel that places its items left to right and wraps at its width.
class FlowPanel : public QWidget
{
public:
    FlowPanel(int width, QWidget *parent);
    void add(QWidget *item);
    void newRow();

private:
    int m_x = 0, m_y = 0, m_rowHeight = 0;
    static constexpr int kGap = 14;
};

// One picture with its name under it; scale < 1 shows a reduced copy.
QWidget *pictureItem(const QString &resName, double scale = 1.0, const QString &caption = {});
QWidget *captioned(QWidget *content, const QString &caption);

class GalleryWindow : public QScrollArea
{
public:
    GalleryWindow();
    // The whole content, also the part outside the viewport.
    QImage renderAll();

private:
    FlowPanel *section(const QString &title);
    void finishSection();
    void addWindows();
    void addButtons();
    void addMarks();
    void addFaces();
    void addHints();

    QWidget *m_content;
    FlowPanel *m_lastPanel = nullptr;
    int m_bottom = 16;
};

// The controls of the client's own control library, when it is built.
void addControls(FlowPanel *panel);
bool controlsAvailable();

} // namespace velmor::gallery
