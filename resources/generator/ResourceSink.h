#pragma once
// Where the generator puts what it draws: one file per resource in the output folder and
// the list of them for the .qrc.

#include <QImage>
#include <QList>
#include <QString>

struct GifFrame
{
    QImage image;
    int delayMs = 100;
};

class ResourceSink
{
public:
    explicit ResourceSink(const QString &outDir);

    void png(const QString &name, const QImage &image);
    // Frames are matted on white where partly transparent (GIF has one-bit transparency;
    // the pictures sit on light surfaces).
    void gif(const QString &name, const QList<GifFrame> &frames);
    void ico(const QString &name, const QImage &image);
    void raw(const QString &name, const QString &fileName, const QByteArray &data);
    // A file some other tool wrote into the output folder.
    void adopt(const QString &name, const QString &fileName);

    // Appended to every picture's name and file name from now on ("@2x" for the second pass).
    void setPictureSuffix(const QString &suffix) { m_suffix = suffix; }

    QString filePath(const QString &fileName) const;
    bool writeQrc(const QString &qrcPath) const;
    bool ok() const { return m_ok; }
    qsizetype count() const { return m_entries.size(); }

private:
    void add(const QString &name, const QString &fileName);
    void fail(const QString &what);

    QString pictureFile(const QString &name, const char *ext) const;

    QString m_outDir;
    QString m_suffix;
    QList<QPair<QString, QString>> m_entries;
    bool m_ok = true;
};
