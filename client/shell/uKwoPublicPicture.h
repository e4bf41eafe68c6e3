#pragma once
// Picture routines and the plain image control they work on.
//
// TImage stands for the platform's image control: it shows one picture (a still image or an
// animated GIF), can stretch or centre it, size itself to it, and offers a canvas that
// windows paint on. It carries the designed Tag and Hint, and replaceable mouse handlers so
// that a shared handler object can turn any image into a button.

#include "uPictureDecode.h"

#include <QByteArray>
#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>

class QIODevice;
class QMovie;
class QBuffer;

namespace velmor {

class TImage : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int Tag READ Tag WRITE setTag)
    Q_PROPERTY(QString Hint READ Hint WRITE setHint)
public:
    using MouseHandler = std::function<void(TImage *sender, QMouseEvent *event)>;
    using NotifyHandler = std::function<void(TImage *sender)>;

    explicit TImage(QWidget *parent = nullptr);
    ~TImage() override;

    int Tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    // The designed hint: a tooltip when ShowHint is on; image buttons keep their resource
    // prefix in it.
    QString Hint() const { return m_hint; }
    void setHint(const QString &hint);
    bool ShowHint() const { return m_showHint; }
    void setShowHint(bool show);

    bool Stretch() const { return m_stretch; }
    void setStretch(bool stretch);
    bool Center() const { return m_center; }
    void setCenter(bool center);
    // Resizes the control to each new picture.
    bool AutoSize() const { return m_autoSize; }
    void setAutoSize(bool autoSize);

    // Shows a picture; an animated GIF plays.
    void setGraphic(const TGraphic &graphic);
    void setPicture(const QImage &image);
    void clearPicture();
    bool hasPicture() const;
    bool isAnimated() const;
    // An animation that is running now (not paused while hidden).
    bool isPlaying() const;
    // The still picture, or the current frame of an animation.
    QImage picture() const;
    QSize pictureSize() const;
    // The encoded bytes of the shown picture (empty once it was painted on or scaled).
    const TGraphic &graphic() const { return m_graphic; }

    // Shows a resource picture (LoadResImage); false leaves the control unchanged.
    bool showResPicture(const QString &resName);
    // The resource shown last, empty once another kind of picture was set.
    QString ResName() const { return m_resName; }

    // The picture as a paintable bitmap: an animation stops on its current frame; without a
    // picture a transparent bitmap of the control's size is made. Call update() after painting.
    QImage &canvas();

    MouseHandler OnMouseMove;
    MouseHandler OnMouseDown;
    MouseHandler OnMouseUp;
    NotifyHandler OnClick;

protected:
    void paintEvent(QPaintEvent *event) override;
    // An animation nobody sees would still decode and repaint every frame: it pauses while
    // the picture is hidden (its window minimised included) and goes on when seen again.
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    friend int LoadResImage(TImage &image, const QString &resName);
    void stopMovie();
    void pictureChanged();

    int m_tag = 0;
    QString m_hint;
    bool m_showHint = false;
    bool m_stretch = false;
    bool m_center = false;
    bool m_autoSize = false;
    bool m_pressed = false;
    TGraphic m_graphic;
    QString m_resName;
    QImage m_still;
    std::unique_ptr<QBuffer> m_movieData;
    std::unique_ptr<QMovie> m_movie;
};

// Reads the first two bytes and rewinds; a closed or empty stream is ikNone.
int DetectImageType(QIODevice &stream);

// Decodes the stream by its kind; a null graphic for ikNone, data that does not decode, or
// a picture whose header declares more than AppSettings MaxPicturePixels pixels.
TGraphic LoadGraphicFromStream(QIODevice &stream);
TGraphic LoadGraphicFromData(const QByteArray &data);

// 0, or -1 when the stream holds no picture (the control keeps what it showed).
int LoadImageFromStream(TImage &image, QIODevice &stream);
// 0, or -1 when the resource is missing or holds no picture (the control is unchanged).
int LoadResImage(TImage &image, const QString &resName);
// Draws the resource picture on the control's canvas with its top-left corner at the point.
void DrawResImage(TImage &image, const QPoint &point, const QString &resName);
// Fills the canvas from (left, top) up to but not including (right, bottom).
void FillImageRect(TImage &image, const QColor &colour, int left, int top, int right, int bottom);

// Saves the picture's own bytes as folder/fileName unless that file exists; creates the
// folder. 0 when the file exists afterwards, -1 when it could not be written.
int SaveGraphicToFile(const TGraphic &graphic, const QString &folder, const QString &fileName);

// High-quality scaling of the shown picture to the control's client size (in memory; the
// folder argument of the old temp-file route is not needed).
void ShrinkPictureToClient(TImage &image, const QString &folder = {});

// Aspect-preserving fit into a box of W x H that never enlarges; the control is resized and
// moved down by (H - height) / 2. False when the box is empty.
bool FitPictureInBox(TImage &image, int boxWidth, int boxHeight);

} // namespace velmor
