#pragma once
// The author's avatar with a frame that lights up under the pointer.

#include "uBaseEntity.h"
#include "KwoImageNew.h"
#include "uKwoNetImage.h"

#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>

class QWidget;

class THeadEt : public TBaseEntity
{
public:
    explicit THeadEt(QWidget *panel);
    ~THeadEt() override;
    THeadEt(const THeadEt &) = delete;
    THeadEt &operator=(const THeadEt &) = delete;

    QString AvatarUrl;
    QString DefaultResName;
    QString FrameResPrefix;
    // 0 created, 1 loading, 2 default picture shown and nothing to load; after a load the
    // avatar's load status (2 loaded, 3 failed).
    int LoadState = 0;
    // 1 pointer entered, 0 pointer left, 3 clicked.
    std::function<void(int)> OnHeadEvent;

    void Show();
    void SetPos(int left, int top);
    QPoint GetPos() const;
    void SetSize(int width, int height);
    QSize GetSize() const;
    void SetHint(const QString &hint);
    void MouseLeave() override;

    velmor::TKwoNetImage *Avatar() const { return m_avatar; }
    velmor::TKwoImageNew *Frame() const { return m_frame; }
    bool Hovering() const { return m_hovering; }

private:
    void fire(int kind);

    QPointer<velmor::TKwoNetImage> m_avatar;
    QPointer<velmor::TKwoImageNew> m_frame;
    bool m_hovering = false;
};
