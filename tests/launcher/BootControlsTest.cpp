// The launcher's check of the parts the client cannot run without, against the real image
// readers and the real libVLC of this machine.

#include "uBootControls.h"

#include <gtest/gtest.h>

using namespace velmor;

namespace {

// One installation to check: whether the gif reader is kept, which media library and argument to
// try, and the fault, caption and text expected for it.
struct ControlCase
{
    const char *name;
    bool withGif;
    const char *vlcLibrary;
    const char *vlcArgument;
    ControlFault fault;
    const char16_t *caption;
    const char16_t *text;
};

// Lets gtest print a case by its name instead of its raw bytes.
std::ostream &operator<<(std::ostream &os, const ControlCase &c) { return os << c.name; }

class BootControls : public ::testing::TestWithParam<ControlCase>
{
};

TEST_P(BootControls, FindTheFaultAndItsBox)
{
    // Starts from what this machine really has, then takes away only what the case lists.
    ControlCheck check = InstalledControls();
    if (!GetParam().withGif)
        check.imageFormats.removeAll(QByteArrayLiteral("gif"));
    check.vlcLibrary = QString::fromLatin1(GetParam().vlcLibrary);
    check.vlcArguments = {QString::fromLatin1(GetParam().vlcArgument)};

    EXPECT_EQ(CheckControls(check), GetParam().fault);
    // The box is looked up from the expected fault, so a wrong text is reported even when
    // CheckControls also fails.
    const ControlFaultBox box = FaultBox(GetParam().fault);
    EXPECT_EQ(box.caption, QString::fromUtf16(GetParam().caption));
    EXPECT_EQ(box.text, QString::fromUtf16(GetParam().text));
}

// The last case lacks both the gif reader and the media library and still expects GifMissing, so
// gif is checked first; Complete expects empty caption and text.
INSTANTIATE_TEST_SUITE_P(
    Installations, BootControls,
    ::testing::Values(
        ControlCase{"Complete", true, "vlc", "--quiet", ControlFault::None, u"", u""},
        ControlCase{"NoGifReader", false, "vlc", "--quiet", ControlFault::GifMissing, u"文件丢失",
                    u"重要文件丢失，请重新下载安装"},
        ControlCase{"NoMediaLibrary", true, "velmor-no-such-media-library", "--quiet", ControlFault::MediaNotInstalled,
                    u"启动失败", u"检测到尚未安装windows media player，程序将无法正常运行"},
        ControlCase{"MediaRefusesToStart", true, "vlc", "--velmor-no-such-option", ControlFault::MediaUnusable,
                    u"注册控件", u"WMPlayer.OCX.7 控件注册失败，程序将无法正常运行"},
        ControlCase{"GifIsCheckedFirst", false, "velmor-no-such-media-library", "--quiet", ControlFault::GifMissing,
                    u"文件丢失", u"重要文件丢失，请重新下载安装"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
