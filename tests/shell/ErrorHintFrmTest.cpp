// The self-closing hint window and the designed message boxes.

#include "TestEnv.h"
#include "uErrorHintFrm.h"
#include "uKwoMsgBox.h"
#include "uKwoPublicPicture.h"
#include "uKwoPublicRes.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

using namespace velmor;

namespace {

// Loads a named resource and decodes it the same way the hint does, so the pictures compare pixel
// for pixel. A missing resource fails the test through EXPECT_TRUE.
QImage resourcePicture(const QString &name)
{
    QByteArray data;
    EXPECT_TRUE(LoadResStream(name, data));
    return LoadGraphicFromData(data).image;
}

// One hint case: the kind and the given text, then the text and resource picture the hint is
// expected to show.
struct OutcomeCase
{
    int kind;
    QString text;
    QString shownText;
    QString picture;
};

// Lets gtest print each parameter readably in failure output.
void PrintTo(const OutcomeCase &c, std::ostream *out)
{
    *out << "kind " << c.kind << " given \"" << c.text.toStdString() << "\" shows \"" << c.shownText.toStdString()
         << "\" on " << c.picture.toStdString();
}

class HintOutcome : public ::testing::TestWithParam<OutcomeCase>
{
};

TEST_P(HintOutcome, ShowsThePictureAndTextOfItsKind)
{
    const OutcomeCase c = GetParam();
    // The first four arguments are the asking window's left, top, right and bottom edges.
    QPointer<TfrmErrorHint> hint = ShowErrorHint(0, 0, 400, 300, c.kind, c.text);
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->text(), c.shownText);
    EXPECT_EQ(hint->img1->picture(), resourcePicture(c.picture));
    // The hint is expected to be at least 71 pixels wider than its text label.
    EXPECT_GE(hint->width(), 71 + hint->lblShowText->width());
    delete hint;
}

// Empty text brings a default text for each kind. Kinds 0 and 7 both use bg_cw2 but have different
// default texts, while kind 1 uses bg_cw1. Given text is shown unchanged.
INSTANTIATE_TEST_SUITE_P(
    Kinds, HintOutcome,
    ::testing::Values(OutcomeCase{0, {}, QStringLiteral(u"恭喜您，成功了!"), QStringLiteral("bg_cw2")},
                      OutcomeCase{1, {}, QStringLiteral(u"抱歉，请您重试!"), QStringLiteral("bg_cw1")},
                      OutcomeCase{0, QStringLiteral(u"发送成功"), QStringLiteral(u"发送成功"), QStringLiteral("bg_cw2")},
                      OutcomeCase{1, QStringLiteral(u"处理超时。"), QStringLiteral(u"处理超时。"), QStringLiteral("bg_cw1")},
                      OutcomeCase{7, {}, QStringLiteral(u"恭喜，执行成功"), QStringLiteral("bg_cw2")},
                      OutcomeCase{7, QStringLiteral(u"其他"), QStringLiteral(u"其他"), QStringLiteral("bg_cw2")}));

TEST(ErrorHint, IsCentredOnTheAskingWindow)
{
    QPointer<TfrmErrorHint> hint = ShowErrorHint(100, 50, 100 + 270, 50 + 586, 0, {});
    ASSERT_TRUE(hint);
    // 370 - 100 and 636 - 50 give a 270 × 586 window, and the hint sits at its centre using
    // integer halving.
    EXPECT_EQ(hint->pos(), QPoint(100 + (270 - hint->width()) / 2, 50 + (586 - hint->height()) / 2));

    QWidget window;
    window.setGeometry(40, 60, 302, 205);
    // The widget overload finds the same centre from the window's geometry.
    QPointer<TfrmErrorHint> second = ShowErrorHint(&window, 1, {});
    EXPECT_EQ(second->pos(), QPoint(40 + (302 - second->width()) / 2, 60 + (205 - second->height()) / 2));
    delete hint;
    delete second;
}

TEST(ErrorHint, IsAFramelessTopWindowWithoutOwner)
{
    QPointer<TfrmErrorHint> hint = ShowErrorHint(0, 0, 100, 100, 0, {});
    EXPECT_TRUE(hint->isWindow());
    EXPECT_EQ(hint->parentWidget(), nullptr);
    EXPECT_TRUE(hint->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(hint->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(hint->windowTitle(), QStringLiteral("frmErrorHint"));
    delete hint;
}

TEST(ErrorHint, FadesInThenClosesAndFreesItselfAfterItsTimer)
{
    QElapsedTimer clock;
    clock.start();
    QPointer<TfrmErrorHint> hint = ShowErrorHint(0, 0, 400, 300, 0, {});
    EXPECT_TRUE(hint->isVisible());
    // Right after showing, the hint starts mostly transparent.
    EXPECT_LT(hint->windowOpacity(), 0.5);
    // The highest opacity seen on its way: fully faded in before it fades out and goes.
    double highest = 0;
    // Polls for up to 15 s until the QPointer turns null, which happens once the hint has deleted
    // itself.
    ASSERT_TRUE(test::waitUntil(
        [&] {
            if (hint)
                highest = std::max(highest, hint->windowOpacity());
            return hint.isNull();
        },
        15000));
    EXPECT_GT(highest, 0.99);
    // One second on screen and the 400 ms fade-out, never less.
    const qint64 elapsed = clock.elapsed();
    std::cout << "the hint went after " << elapsed << " ms\n";
    // Allows 50 ms of slack for timer granularity.
    EXPECT_GE(elapsed, 1000 + 400 - 50);
}

TEST(ErrorHint, SeveralHintsCloseEachOnItsOwn)
{
    QPointer<TfrmErrorHint> first = ShowErrorHint(0, 0, 400, 300, 0, {});
    // Starting the second hint 300 ms later means that a shared close would take the second one
    // down early.
    QTest::qWait(300);
    QPointer<TfrmErrorHint> second = ShowErrorHint(0, 0, 400, 300, 1, {});
    ASSERT_TRUE(first && second);
    bool secondShownWhenFirstWent = false;
    // Records whether the second hint is still on screen at the moment the first is destroyed.
    QObject::connect(first.data(), &QObject::destroyed, [&] { secondShownWhenFirstWent = second && second->isVisible(); });
    ASSERT_TRUE(test::waitUntil([&] { return first.isNull() && second.isNull(); }, 15000));
    EXPECT_TRUE(secondShownWhenFirstWent) << "the later hint closes on its own timer";
}

struct BoxCase
{
    // Opens the box under the given owner window and returns it.
    std::function<QMessageBox *(QWidget *)> open;
    QString text;
    QString caption;
    QMessageBox::StandardButtons buttons;
};

void PrintTo(const BoxCase &c, std::ostream *out)
{
    *out << c.caption.toStdString() << ": " << c.text.left(12).toStdString();
}

class DesignedBox : public ::testing::TestWithParam<BoxCase>
{
};

TEST_P(DesignedBox, CarriesTheSystemTextsAndIsOwnedByTheAskingWindow)
{
    QWidget owner;
    QPointer<QMessageBox> box = GetParam().open(&owner);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), GetParam().text);
    EXPECT_EQ(box->windowTitle(), GetParam().caption);
    EXPECT_EQ(box->standardButtons(), GetParam().buttons);
    EXPECT_EQ(box->parentWidget(), &owner);
    EXPECT_TRUE(box->isVisible());
    // Presses Ok where the box has one, otherwise No. Posted deferred deletes are then run, so a
    // box that frees itself with deleteLater is gone before the null check.
    box->button(box->standardButtons() & QMessageBox::Ok ? QMessageBox::Ok : QMessageBox::No)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(box.isNull());
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, DesignedBox,
    ::testing::Values(
        BoxCase{[](QWidget *o) { return ShowBossKeyRefusedBox(o); },
                QStringLiteral(u"抱歉，修改老板键失败。\n您输入的热键可能已经被占用或热键无效，请重新输入，谢谢。"),
                QStringLiteral(u"提示"), QMessageBox::Ok},
        BoxCase{[](QWidget *o) { return AskRestartForUpdateBox(o, {}); },
                QStringLiteral(u"Velmor社交电台有更新，是否立即重启应用程序完成升级？"), QStringLiteral(u"升级提示"),
                QMessageBox::Yes | QMessageBox::No},
        BoxCase{[](QWidget *o) { return ShowPictureTooLargeBox(o, 2); }, QStringLiteral(u"图片文件最大支持2M"),
                QStringLiteral(u"提示"), QMessageBox::Ok},
        BoxCase{[](QWidget *o) { return ShowVoiceTooLargeBox(o, 5); }, QStringLiteral(u"语音文件最大支持5M"),
                QStringLiteral(u"提示"), QMessageBox::Ok}));

TEST(MessageBox, TheAnswerArrivesOnceWithTheButtonPressed)
{
    QWidget owner;
    QList<QMessageBox::StandardButton> answers;
    // The test never deletes this box; Qt deletes it together with owner, its parent, when owner
    // leaves scope.
    QMessageBox *box = AskRestartForUpdateBox(&owner, [&](QMessageBox::StandardButton b) { answers.push_back(b); });
    // One click must give exactly one callback call, carrying Yes.
    box->button(QMessageBox::Yes)->click();
    EXPECT_EQ(answers, QList<QMessageBox::StandardButton>({QMessageBox::Yes}));
}

} // namespace
