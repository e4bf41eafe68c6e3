/*
 * Implements TImage, a widget that paints one picture, and the loaders that feed it. setGraphic
 * keeps a TGraphic's image and bytes and, when it is animated, plays a QMovie that reads a buffer
 * of those bytes. setPicture keeps only an image. canvas() turns what is shown into a writable
 * ARGB32 bitmap and drops the movie, the bytes and the resource name. Resource pictures come from
 * the preload cache or are decoded now, and their pixel ratio is set from the name so that 2x
 * pictures paint at 1x size.
 */
#include "uKwoPublicPicture.h"

#include "AppSettings.h"
#include "VelmorLog.h"
#include "uKwoPublicRes.h"
#include "uKwoPublicText.h"
#include "uResPicturePreload.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>

#include <cmath>

namespace velmor {

// ---------------------------------------------------------------- TImage

TImage::TImage(QWidget *parent) : QWidget(parent)
{
    // Tracking delivers mouse moves to OnMouseMove even without a button held.
    setMouseTracking(true);
}

// Members are destroyed in reverse order of declaration, so m_movie goes before the m_movieData
// buffer it reads from.
TImage::~TImage() = default;

void TImage::setHint(const QString &hint)
{
    m_hint = hint;
    // PlainToolTip shows hint text that looks like markup literally.
    setToolTip(m_showHint ? PlainToolTip(m_hint) : QString());
}

void TImage::setShowHint(bool show)
{
    m_showHint = show;
    setToolTip(m_showHint ? PlainToolTip(m_hint) : QString());
}

void TImage::setStretch(bool stretch)
{
    m_stretch = stretch;
    update();
}

void TImage::setCenter(bool center)
{
    m_center = center;
    update();
}

void TImage::setAutoSize(bool autoSize)
{
    m_autoSize = autoSize;
    // pictureChanged resizes the control to the current picture at once.
    pictureChanged();
}

void TImage::stopMovie()
{
    if (m_movie)
        m_movie->stop();
    // The movie reads m_movieData, so it is released before the buffer.
    m_movie.reset();
    m_movieData.reset();
}

bool TImage::showResPicture(const QString &resName)
{
    return LoadResImage(*this, resName) == 0;
}

void TImage::setGraphic(const TGraphic &graphic)
{
    // A null graphic leaves the control showing what it showed.
    if (graphic.isNull())
        return;
    stopMovie();
    m_resName.clear();
    m_graphic = graphic;
    m_still = graphic.image;
    if (graphic.animated) {
        m_movieData = std::make_unique<QBuffer>();
        m_movieData->setData(graphic.data);
        m_movieData->open(QIODevice::ReadOnly);
        // The buffer owns a copy of the bytes and must outlive the movie that reads it.
        m_movie = std::make_unique<QMovie>(m_movieData.get(), QByteArray("gif"));
        connect(m_movie.get(), &QMovie::frameChanged, this, [this] { update(); });
        m_movie->start();
        // A movie made while hidden starts paused, as hideEvent would leave it.
        m_movie->setPaused(!isVisible());
    }
    pictureChanged();
}

void TImage::setPicture(const QImage &image)
{
    stopMovie();
    m_resName.clear();
    // Only the image is kept, with no bytes, so SaveGraphicToFile would write this picture as PNG.
    m_graphic = TGraphic{};
    m_graphic.image = image;
    m_still = image;
    pictureChanged();
}

void TImage::clearPicture()
{
    stopMovie();
    m_resName.clear();
    m_graphic = TGraphic{};
    m_still = QImage();
    // No pictureChanged here: AutoSize keeps the control's size when the picture is cleared.
    update();
}

void TImage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_movie)
        m_movie->setPaused(false);
}

void TImage::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (m_movie)
        m_movie->setPaused(true);
}

bool TImage::hasPicture() const { return !m_still.isNull(); }

bool TImage::isAnimated() const { return m_movie != nullptr; }

bool TImage::isPlaying() const { return m_movie && m_movie->state() == QMovie::Running; }

QImage TImage::picture() const
{
    // The frame takes the still picture's pixel ratio, so a 2x animation paints at its 1x size.
    if (m_movie && m_movie->currentImage().isNull() == false) {
        QImage frame = m_movie->currentImage();
        frame.setDevicePixelRatio(m_still.devicePixelRatio());
        return frame;
    }
    return m_still;
}

// Logical size: a 200 x 100 image with ratio 2 gives 100 x 50.
QSize TImage::pictureSize() const { return m_still.deviceIndependentSize().toSize(); }

QImage &TImage::canvas()
{
    if (m_movie) {
        m_still = picture();
        stopMovie();
    }
    if (m_still.isNull()) {
        // At least 1 x 1, so a control of size zero still gets a valid bitmap.
        m_still = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        m_still.fill(Qt::transparent);
    } else if (m_still.format() != QImage::Format_ARGB32_Premultiplied) {
        // QPainter cannot paint on every format (indexed GIF pictures, for example), so the bitmap
        // is converted first.
        m_still = m_still.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    // Once painted on, the pixels no longer match the encoded bytes or the resource, so both are
    // dropped.
    m_graphic = TGraphic{};
    m_resName.clear();
    return m_still;
}

void TImage::pictureChanged()
{
    if (m_autoSize && !m_still.isNull())
        resize(pictureSize());
    update();
}

void TImage::paintEvent(QPaintEvent *)
{
    const QImage shown = picture();
    if (shown.isNull())
        return;
    QPainter painter(this);
    if (m_stretch) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), shown);
        return;
    }
    QPoint origin(0, 0);
    if (m_center)
        origin = QPoint((width() - pictureSize().width()) / 2, (height() - pictureSize().height()) / 2);
    painter.drawImage(origin, shown);
}

void TImage::mouseMoveEvent(QMouseEvent *event)
{
    if (OnMouseMove)
        OnMouseMove(this, event);
}

void TImage::mousePressEvent(QMouseEvent *event)
{
    // Only a left press arms the click that mouseReleaseEvent raises.
    m_pressed = event->button() == Qt::LeftButton;
    if (OnMouseDown)
        OnMouseDown(this, event);
}

void TImage::mouseReleaseEvent(QMouseEvent *event)
{
    // A handler may free or hide the control: keep what the click test needs first.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    // The QPointer becomes null if OnMouseUp deletes the control, so OnClick is then skipped.
    QPointer<TImage> guard(this);
    if (OnMouseUp)
        OnMouseUp(this, event);
    if (guard && click && OnClick)
        OnClick(this);
}

// ---------------------------------------------------------------- kinds and loading

int DetectImageType(QIODevice &stream)
{
    if (!stream.isOpen() || !stream.isReadable())
        return ikNone;
    // peek does not advance, so the stream is left at position 0 for the decoder.
    stream.seek(0);
    const QByteArray head = stream.peek(2);
    return DetectImageType(head);
}

TGraphic LoadGraphicFromData(const QByteArray &data)
{
    // The pixel cap from the settings goes to the decoder, which refuses larger pictures.
    return DecodeGraphic(data, AppSettings::get().MaxPicturePixels);
}

TGraphic LoadGraphicFromStream(QIODevice &stream)
{
    if (!stream.isOpen() || !stream.isReadable())
        return {};
    stream.seek(0);
    // Reads from the start, whatever the stream's position was.
    return LoadGraphicFromData(stream.readAll());
}

int LoadImageFromStream(TImage &image, QIODevice &stream)
{
    const TGraphic graphic = LoadGraphicFromStream(stream);
    if (graphic.isNull())
        return -1;
    image.setGraphic(graphic);
    return 0;
}

namespace {

// Read and decoded here and now, with a warning when it cannot be.
TGraphic decodeResGraphic(const QString &name)
{
    QByteArray data;
    if (!LoadResStream(name, data)) {
        qCWarning(lcShell) << "resource picture missing:" << name;
        return {};
    }
    TGraphic graphic = LoadGraphicFromData(data);
    if (graphic.isNull())
        qCWarning(lcShell) << "resource picture not decoded:" << name;
    return graphic;
}

// The picture for the screens in use, its pixel ratio set so that it paints at its 1x size.
TGraphic loadResGraphic(const QString &resName)
{
    const QString name = ScreenResName(resName);
    std::optional<TGraphic> preloaded = TResPicturePreload::Take(name);
    // A missing or null preloaded entry falls back to decoding now.
    TGraphic graphic = preloaded && !preloaded->isNull() ? *std::move(preloaded) : decodeResGraphic(name);
    // The ratio comes from the name: "x@2x" gives 2, so the picture paints at half its pixel size.
    graphic.image.setDevicePixelRatio(ResNamePixelRatio(name));
    return graphic;
}

} // namespace

int LoadResImage(TImage &image, const QString &resName)
{
    const TGraphic graphic = loadResGraphic(resName);
    if (graphic.isNull())
        return -1;
    image.setGraphic(graphic);
    // Set after setGraphic, which clears m_resName.
    image.m_resName = resName;
    return 0;
}

void DrawResImage(TImage &image, const QPoint &point, const QString &resName)
{
    const TGraphic graphic = loadResGraphic(resName);
    if (graphic.isNull())
        return;
    // canvas() stops any animation and converts the picture; the painter ends before the repaint
    // is asked for.
    QPainter painter(&image.canvas());
    painter.drawImage(point, graphic.image);
    painter.end();
    image.update();
}

void FillImageRect(TImage &image, const QColor &colour, int left, int top, int right, int bottom)
{
    if (right <= left || bottom <= top)
        return;
    QPainter painter(&image.canvas());
    painter.fillRect(QRect(left, top, right - left, bottom - top), colour);
    painter.end();
    image.update();
}

int SaveGraphicToFile(const TGraphic &graphic, const QString &folder, const QString &fileName)
{
    const QString path = QDir(folder).filePath(fileName);
    // An existing file counts as success and is not overwritten.
    if (QFileInfo::exists(path))
        return 0;
    if (!QDir().mkpath(folder))
        return -1;
    if (!graphic.data.isEmpty()) {
        QFile file(path);
        // A failed or partial write removes the file, so that no truncated picture is left behind.
        if (file.open(QIODevice::WriteOnly) && file.write(graphic.data) == graphic.data.size())
            return 0;
        file.remove();
        return -1;
    }
    // A picture without its bytes (painted on or scaled) is saved as PNG.
    return !graphic.image.isNull() && graphic.image.save(path, "png") ? 0 : -1;
}

void ShrinkPictureToClient(TImage &image, const QString &)
{
    if (!image.hasPicture() || image.width() <= 0 || image.height() <= 0)
        return;
    // For an animation this is the current frame; setPicture then stops the movie and keeps a
    // still.
    const QImage source = image.picture();
    // A 2x picture keeps its density: it shrinks to twice the control's size in pixels.
    image.setPicture(source.scaled(image.size() * source.devicePixelRatio(), Qt::IgnoreAspectRatio,
                                   Qt::SmoothTransformation));
}

bool FitPictureInBox(TImage &image, int boxWidth, int boxHeight)
{
    if (boxWidth <= 0 || boxHeight <= 0)
        return false;
    // Stretch makes the picture fill the control at the size computed below.
    image.setStretch(true);
    image.setCenter(false);
    const int w = image.pictureSize().width();
    const int h = image.pictureSize().height();
    // A ratio of 1 or more means that side does not fit in the box.
    const double rw = double(w) / boxWidth;
    const double rh = double(h) / boxHeight;
    // Round half to even, so that a fitted side of 22.5 pixels becomes 22.
    const auto round = [](double v) { return int(std::nearbyint(v)); };
    QSize size;
    if (w < boxWidth && h < boxHeight)
        size = QSize(w, h);
    else if (w >= boxWidth && h < boxHeight)
        size = QSize(boxWidth, round(h / rw));
    else if (w < boxWidth)
        size = QSize(round(w / rh), boxHeight);
    else if (rh <= rw)
        size = QSize(boxWidth, round(h / rw));
    else
        size = QSize(round(w / rh), boxHeight);
    image.resize(size);
    // Only the vertical position changes: a height of 100 in a box 150 high moves the control down
    // by 25.
    image.move(image.x(), image.y() + (boxHeight - size.height()) / 2);
    return true;
}

} // namespace velmor
