// The channel create and edit window without a service: the description is cut back to 140
// bytes of the system code page, never through a double-byte character; create mode starts
// empty, edit mode shows the channel.

#include "KwoEdit.h"
#include "uChannelForms.h"
#include "uChannelOptFrm.h"
#include "uKwoPublicText.h"
#include "uKwoRichEdit.h"
#include "uPublicData.h"

#include <QLabel>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace velmor;

namespace {

class ChannelOpt : public ::testing::Test
{
protected:
    void TearDown() override { delete FormSlot<TfrmChannelOpt>().data(); }
    TDataModule1 dataModule;
    const TClientContext context = GlobalClientContext();
};

TEST_F(ChannelOpt, PastedDescriptionIsCutTo140BytesAtACharacterBoundary)
{
    TfrmChannelOpt &form = ChannelOptForm(context);
    form.Open(std::make_unique<TCreateChannelRequest>(), {});
    const QString head = QString(69, u'歌') + u"a"_s;  // 139 bytes
    form.edtDescription->setPlainText(head + QString(30, u'曲'));
    EXPECT_EQ(form.edtDescription->toPlainText(), head);
    EXPECT_EQ(GbkByteLength(form.edtDescription->toPlainText()), 139);
}

TEST_F(ChannelOpt, EditModeShowsTheChannelAndCreateModeStartsEmpty)
{
    TfrmChannelOpt &form = ChannelOptForm(context);
    auto edit = std::make_unique<TCreateChannelRequest>();
    edit->ci_id = u"5"_s;
    edit->name = u"小明的吉他"_s;
    edit->description = u"吉他弹唱"_s;
    form.Open(std::move(edit), {});
    EXPECT_TRUE(form.EditMode());
    EXPECT_EQ(form.lblHead->text(), u"编辑频道"_s);
    EXPECT_EQ(form.windowTitle(), u"编辑频道"_s);
    EXPECT_EQ(form.edtChannelname->text(), u"小明的吉他"_s);
    EXPECT_EQ(form.edtDescription->toPlainText(), u"吉他弹唱"_s);

    form.Open(std::make_unique<TCreateChannelRequest>(), {});
    EXPECT_FALSE(form.EditMode());
    EXPECT_EQ(form.lblHead->text(), u"创建频道"_s);
    EXPECT_NE(form.edtChannelname->text(), u"小明的吉他"_s);
    EXPECT_NE(form.edtDescription->toPlainText(), u"吉他弹唱"_s);
}

} // namespace
