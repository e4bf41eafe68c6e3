#pragma once
// A message picture shown as a thumbnail fitted into a box, with a frame drawn on the
// panel's canvas that changes colour under the pointer.

#include "uBaseEntity.h"
#include "uKwoNetImage.h"

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>

class QWidget;
class TBlogCanvas;

class TContentImgEntity : public TBaseEntity
{
public:
    // Without a canvas the view draws no frame and has no hover.
    TContentImgEntity(QWidget *panel, TBlogCanvas *canvas = nullptr);
    ~TContentImgEntity() override;
    TContentImgEntity(const TContentImgEntity &) = delete;
    TContentImgEntity &operator=(const TContentImgEntity &) = delete;

    QString PicUrl;
    QString LoadingResName;
    QSize MaxSize{120, 100};
    QColor FrameColor{222, 222, 222};
    QColor HoverFrameColor{12, 94, 156};
    QString LocalPath;
    // 1 loading, 2 loaded, 3 failed.
    int LoadState = 0;
    std::function<void(TContentImgEntity *Sender)> OnPicClick;

    void Show();
    void SetPos(int left, int top);
    QPoint GetPos() const;
    QSize GetSize() const;
    // The box the picture is fitted into, from where it starts: the same whether the picture
    // is still loading, came from the cache or was fitted after its download.
    QRect BoxRect() const { return {m_origin, MaxSize}; }
    void MouseLeave() override;

    bool Loaded() const { return m_loaded; }
    bool Hovering() const { return m_hovering; }
    velmor::TKwoNetImage *Picture() const { return m_picture; }

private:
    void loadComplete();
    void fit();
    void drawFrame(const QColor &colour);

    QPointer<velmor::TKwoNetImage> m_picture;
    QPointer<TBlogCanvas> m_canvas;
    QPoint m_origin;
    bool m_loaded = false;
    bool m_hovering = false;
};
