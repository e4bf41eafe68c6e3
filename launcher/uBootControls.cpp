/*
 * Checks the two parts the client needs. Qt must be able to read GIF, and libVLC must load, expose
 * libvlc_new and libvlc_release, and create an instance. The first fault found is returned, and
 * FaultBox turns it into the caption and text shown to the user.
 */
#include "uBootControls.h"

#include <QImageReader>
#include <QLibrary>

#include <vector>

namespace velmor {

namespace {

// The class name the media part has always been reported under.
const QString kMediaPlayerClass = QStringLiteral("WMPlayer.OCX.7");

using VlcNew = void *(*)(int, const char *const *);
using VlcRelease = void (*)(void *);

ControlFault CheckMedia(const ControlCheck &check)
{
    // The version number 5 makes QLibrary try the library's versioned ".so.5" name on Unix.
    QLibrary vlc(check.vlcLibrary, 5);
    if (!vlc.load())
        return ControlFault::MediaNotInstalled;
    const auto create = reinterpret_cast<VlcNew>(vlc.resolve("libvlc_new"));
    const auto release = reinterpret_cast<VlcRelease>(vlc.resolve("libvlc_release"));
    if (!create || !release)
        return ControlFault::MediaUnusable;
    // The byte arrays live in their own vector so that the pointers in argv stay valid for the
    // create call.
    std::vector<QByteArray> bytes;
    for (const QString &argument : check.vlcArguments)
        bytes.push_back(argument.toLocal8Bit());
    std::vector<const char *> argv;
    for (const QByteArray &argument : bytes)
        argv.push_back(argument.constData());
    void *instance = create(int(argv.size()), argv.data());
    if (!instance)
        return ControlFault::MediaUnusable;
    // The instance only proves that libVLC works, so it is released at once.
    release(instance);
    return ControlFault::None;
}

} // namespace

ControlCheck InstalledControls()
{
    return {QImageReader::supportedImageFormats(), QStringLiteral("vlc"), {QStringLiteral("--quiet")}};
}

ControlFault CheckControls(const ControlCheck &check)
{
    if (!check.imageFormats.contains(QByteArrayLiteral("gif")))
        return ControlFault::GifMissing;
    return CheckMedia(check);
}

ControlFaultBox FaultBox(ControlFault fault)
{
    switch (fault) {
    case ControlFault::GifMissing:
        return {QStringLiteral("文件丢失"), QStringLiteral("重要文件丢失，请重新下载安装")};
    case ControlFault::MediaNotInstalled:
        return {QStringLiteral("启动失败"), QStringLiteral("检测到尚未安装windows media player，程序将无法正常运行")};
    case ControlFault::MediaUnusable:
        return {QStringLiteral("注册控件"), kMediaPlayerClass + QStringLiteral(" 控件注册失败，程序将无法正常运行")};
    case ControlFault::None:
        break;
    }
    // None, or any value not listed, gives an empty caption and text.
    return {};
}

} // namespace velmor
