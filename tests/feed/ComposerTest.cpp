// Emoticons, the rich edit and the composer: what is written out and counted, the picker,
// attachments at their limits, the result texts of real answers from a loopback server,
// cancelling and re-opening while a send is in flight, and where new composers go.

#include "SendCommentVo.h"
#include "SendPieceVo.h"
#include "SendWeiboForwardVo.h"
#include "WeiboProtocol.h"
#include "AppSettings.h"
#include "LoopbackHttpServer.h"
#include "../service/ServiceAnswers.h"
#include "TestEnv.h"
#include "uEmoticons.h"
#include "uKwoPublicPicture.h"
#include "uKwoRichEdit.h"
#include "uKwoThreadObj.h"
#include "uPicPanel.h"
#include "uPublicData.h"
#include "uSendBlogFrm.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <ostream>

using namespace Qt::StringLiterals;
using namespace velmor;
using namespace velmor::test;

namespace {

// One step of writing into an editor.
struct Step
{
    // Type inserts text, Face inserts emoticon number face, Paste feeds text and html as a
    // clipboard would, and Enter starts a new block.
    enum Kind { Type, Face, Paste, Enter } kind;
    QString text;
    int face = 0;
    QByteArray html;
};

Step type(const QString &text) { return {Step::Type, text, 0, {}}; }
Step face(int n) { return {Step::Face, {}, n, {}}; }
Step enter() { return {Step::Enter, {}, 0, {}}; }
Step pasteHtml(const QString &text, const QByteArray &html) { return {Step::Paste, text, 0, html}; }

// A paste as the clipboard would bring it: markup with a picture beside the plain text.
void paste(TKwoRichEdit &edit, const Step &step)
{
    QMimeData data;
    data.setHtml(QString::fromUtf8(step.html));
    data.setText(step.text);
    data.setImageData(QImage(8, 8, QImage::Format_RGB32));
    QTextCursor cursor = edit.textCursor();
    // What QTextEdit does on Ctrl+V or a drop.
    struct Access : TKwoRichEdit { using TKwoRichEdit::insertFromMimeData; };
    static_cast<Access &>(edit).insertFromMimeData(&data);
}

// Steps are applied in order at the current cursor.
void write(TKwoRichEdit &edit, const QList<Step> &steps)
{
    for (const Step &step : steps) {
        switch (step.kind) {
        case Step::Type: edit.insertPlainText(step.text); break;
        case Step::Face: InsertGifFace(edit, step.face); break;
        case Step::Paste: paste(edit, step); break;
        // A new block is a line break, and it is written out as \n.
        case Step::Enter: edit.textCursor().insertBlock(); break;
        }
    }
}

QString repeated(const QString &piece, int times)
{
    QString out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

// remaining is the expected counter value: 140 minus the text's weight. canSend is whether the
// send button is enabled.
struct TextCase
{
    const char *name;
    QList<Step> steps;
    QString text;
    int remaining;
    bool canSend;
};

// gtest prints and names each case by its name field.
void PrintTo(const TextCase &c, std::ostream *out) { *out << c.name; }

class ComposerEnv : public ::testing::Test
{
protected:
    // One data module serves every test in the suite, and is created before any composer exists.
    static void SetUpTestSuite() { s_dataModule = new TDataModule1; }
    static void TearDownTestSuite()
    {
        // All composers are deleted before the module they work with.
        for (const QString &key : ComposerKeys())
            delete FindComposer(key);
        delete s_dataModule;
    }
    void TearDown() override
    {
        for (const QString &key : ComposerKeys())
            delete FindComposer(key);
        // Waits up to 20 s until no worker thread is still running, so that nothing from this test
        // runs into the next one.
        EXPECT_TRUE(waitUntil([] { return RunningWorkerCount() == 0; }, 20000));
        // Delivers events that were posted while the composers were torn down.
        QApplication::processEvents();
    }
    // Composers work with the suite's data module.
    static TClientContext context() { return GlobalClientContext(); }
    // The new-message composer, opened as the toolbar button opens it.
    static TfrmSendBlog *openNewMessage()
    {
        // Opens, or reuses, the composer registered under the new-message key, and runs the
        // new-message setup on it.
        return OpenComposerWith(context(), kComposerNewMessage, [](TfrmSendBlog &w) { w.SetupNewMessage(); });
    }
    static inline TDataModule1 *s_dataModule = nullptr;
};

class RichTextTable : public ComposerEnv, public ::testing::WithParamInterface<TextCase>
{
};

// Each step is written into a new-message composer. The written-out text, the counter label, the
// sendability and the counter's colour are then compared. The colour is red once remaining drops
// below 0, black otherwise.
TEST_P(RichTextTable, WrittenOutCountedAndSendable)
{
    TfrmSendBlog *composer = openNewMessage();
    write(*composer->RxRichEdit1, GetParam().steps);
    const QString text = RichEditToText(*composer->RxRichEdit1);
    EXPECT_EQ(text, GetParam().text);
    EXPECT_FALSE(text.contains(QChar::ObjectReplacementCharacter));
    EXPECT_EQ(composer->RemainingLength(), GetParam().remaining);
    EXPECT_EQ(composer->lblWordCount->text(), QString::number(GetParam().remaining));
    EXPECT_EQ(composer->CanSend(), GetParam().canSend);
    EXPECT_EQ(composer->imgSend->isEnabled(), GetParam().canSend);
    const QColor counter = composer->lblWordCount->palette().color(QPalette::WindowText);
    EXPECT_EQ(counter, GetParam().remaining < 0 ? QColor(Qt::red) : QColor(Qt::black));
}

// Chinese characters weigh 2 and every other character weighs 1. For example, ab[开心]c is a, b and
// c (3) plus [, 开, 心, ] (1 + 2 + 2 + 1 = 6), so 140 − 9. Seventy 中 weigh exactly 140 and can still
// be sent; seventy-one leave −2 and cannot. The empty text cannot be sent although nothing is
// used.
INSTANTIATE_TEST_SUITE_P(
    Cases, RichTextTable,
    ::testing::Values(
        TextCase{"Empty", {}, {}, 140, false},
        TextCase{"FaceBetweenText", {type(u"ab"_s), face(1), type(u"c"_s)}, u"ab[开心]c"_s, 140 - 9, true},
        TextCase{"TwoFacesSideBySide", {face(1), face(60)}, u"[开心][汽车]"_s, 140 - 6 - 6, true},
        TextCase{"SameFaceTwice", {face(8), face(8)}, u"[色][色]"_s, 140 - 8, true},
        TextCase{"LineBreaks", {type(u"一"_s), enter(), face(34), enter(), type(u"b"_s)}, u"一\n[NO]\nb"_s,
                 140 - 2 - 1 - 4 - 1 - 1, true},
        TextCase{"PastedHtmlPictureIgnored",
                 {type(u"x"_s), pasteHtml(u"粘贴"_s, "<b>粘贴</b><img src=\"data:image/png;base64,AAAA\">"), type(u"y"_s)},
                 u"x粘贴y"_s, 140 - 6, true},
        TextCase{"PastedObjectCharacterDropped", {pasteHtml(u"a\uFFFCb"_s, "a<img src=x>b")}, u"ab"_s, 138, true},
        TextCase{"LimitExactlyReached", {type(repeated(u"中"_s, 70))}, repeated(u"中"_s, 70), 0, true},
        TextCase{"OneCharacterOver", {type(repeated(u"中"_s, 71))}, repeated(u"中"_s, 71), -2, false},
        TextCase{"ChineseAndLatin", {type(u"Hi你好, FM!"_s)}, u"Hi你好, FM!"_s, 140 - 11, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ComposerEnv, EmoticonIsOneCharacterInTheEditor)
{
    TKwoRichEdit edit;
    InsertGifFace(edit, 1);
    edit.insertPlainText(u"a"_s);
    // characterCount includes the document's final paragraph separator, hence the −1. The face and
    // the a are one character each.
    EXPECT_EQ(edit.document()->characterCount() - 1, 2);
    EXPECT_EQ(RichEditToText(edit), u"[开心]a"_s);
}

TEST_F(ComposerEnv, EmoticonTableHasSixtyCodes)
{
    EXPECT_EQ(FaceCode(1), u"[开心]"_s);
    EXPECT_EQ(FaceCode(34), u"[NO]"_s);
    EXPECT_EQ(FaceCode(60), u"[汽车]"_s);
    // Valid numbers start at 1; 0 and anything past the table give an empty code.
    EXPECT_TRUE(FaceCode(0).isEmpty());
    EXPECT_TRUE(FaceCode(61).isEmpty());
    QSet<QString> codes;
    for (int n = 1; n <= kFaceCount; ++n)
        codes.insert(FaceCode(n));
    // All codes are distinct.
    EXPECT_EQ(codes.size(), kFaceCount);
}

TEST_F(ComposerEnv, PickerGridAndHotTracking)
{
    TfrmExpression &picker = frmExpression();
    TExpressionPanel *panel = picker.Panel();
    EXPECT_EQ(panel->size(), QSize(393, 141));
    EXPECT_EQ(panel->ExpressionCount(), kFaceCount);
    // A column count of 0 gives the default of 14 columns. 14 cells of 28 px fill 392 of the
    // panel's 393 px width.
    panel->setColNum(0);
    EXPECT_EQ(panel->ColNum(), 14);

    TImage *first = panel->Expression(0).Picture;
    TImage *second = panel->Expression(1).Picture;
    const int firstTop = first->y();
    auto moveTo = [panel](const QPoint &at) {
        QMouseEvent move(QEvent::MouseMove, at, panel->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(panel, &move);
    };
    // (5, 5) falls in cell 0. The hot entry is raised 2 px and animated, and the grid picture's
    // pixel at (0, 10) takes the hot colour.
    moveTo(QPoint(5, 5));
    EXPECT_EQ(panel->HotIndex(), 0);
    EXPECT_EQ(first->y(), firstTop - 2);
    EXPECT_TRUE(first->isAnimated());
    EXPECT_EQ(panel->GridPicture().pixelColor(0, 10), QColor(76, 160, 217));
    // Moving one cell right (28 px) makes entry 1 hot and returns entry 0 to its place, still
    // image and colour.
    moveTo(QPoint(28 + 5, 5));
    EXPECT_EQ(panel->HotIndex(), 1);
    EXPECT_EQ(first->y(), firstTop);
    EXPECT_FALSE(first->isAnimated());
    EXPECT_EQ(second->y(), firstTop - 2);
    EXPECT_EQ(panel->GridPicture().pixelColor(0, 10), QColor(204, 227, 226));
    // Beyond the last entry (row 5 holds 60..69: only 4 entries in the last row).
    moveTo(QPoint(28 * 13 + 5, 28 * 4 + 5));
    EXPECT_EQ(panel->HotIndex(), -1);
}

TEST_F(ComposerEnv, PickingAnEmoticonInsertsItsCode)
{
    TfrmSendBlog *composer = openNewMessage();
    // Opens the picker from the composer's emoticon button.
    composer->imgExpreClick();
    TfrmExpression &picker = frmExpression();
    EXPECT_TRUE(picker.isVisible());
    // Hidden by the boss key, the picker stays on its list; picking closes it and takes it off.
    picker.hide();
    EXPECT_TRUE(DataModule1().HasBossKeyWindow(&picker));
    picker.show();
    TImage *happy = picker.Panel()->Expression(0).Picture;
    // Calls the click handler directly, as a click on the first face would.
    happy->OnClick(happy);
    EXPECT_FALSE(picker.isVisible());
    EXPECT_FALSE(DataModule1().HasBossKeyWindow(&picker));
    EXPECT_EQ(RichEditToText(*composer->RxRichEdit1), u"[开心]"_s);
    // [开心] weighs 1 + 2 + 2 + 1 = 6, so 134 remain.
    EXPECT_EQ(composer->RemainingLength(), 134);
}

TEST_F(ComposerEnv, PromptComesBackForBlanks)
{
    TKwoRichEdit edit;
    edit.setHintStr(u"说点什么"_s);
    EXPECT_TRUE(edit.IsPromptShown());
    QFocusEvent in(QEvent::FocusIn);
    // Focus-in removes the prompt, so the editor's plain text is empty.
    QApplication::sendEvent(&edit, &in);
    EXPECT_TRUE(edit.toPlainText().isEmpty());
    edit.insertPlainText(u"   "_s);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(&edit, &out);
    // Text made only of blanks counts as empty, so focus-out brings the prompt back in the prompt
    // colour.
    EXPECT_TRUE(edit.IsPromptShown());
    EXPECT_EQ(edit.palette().color(QPalette::Text), TKwoRichEdit::PromptColour());
}

// ---- attachments --------------------------------------------------------------------

struct LimitCase
{
    const char *name;
    // kind is akPicture or akVoice, size is the file size in bytes, and accepted is whether the
    // file is attached.
    int kind;
    qint64 size;
    bool accepted;
};

void PrintTo(const LimitCase &c, std::ostream *out) { *out << c.name; }

class AttachmentLimits : public ComposerEnv, public ::testing::WithParamInterface<LimitCase>
{
};

TEST_P(AttachmentLimits, AtTheBoundaryAndOneByteOver)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(GetParam().kind == akPicture ? u"p.png"_s : u"v.mp3"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // resize makes a file of exactly the given size without writing its content.
    ASSERT_TRUE(file.resize(GetParam().size));
    file.close();
    TfrmSendBlog *composer = openNewMessage();
    const bool picture = GetParam().kind == akPicture;
    // The limits are 2 MiB (2,097,152 bytes) for pictures and 5 MiB (5,242,880 bytes) for voice. A
    // file at the limit is accepted; one byte more is refused.
    EXPECT_EQ(picture ? composer->AttachPicture(path) : composer->AttachVoice(path), GetParam().accepted);
    EXPECT_EQ(composer->AttachedFile(GetParam().kind), GetParam().accepted ? path : QString());
    TImage *button = picture ? composer->imgPic : composer->imgMusic;
    // An accepted file disables its button and shows the attachments panel.
    EXPECT_EQ(button->isEnabled(), !GetParam().accepted);
    EXPECT_EQ(composer->pnlAttachments->isVisibleTo(composer), GetParam().accepted);
    // A refused file leaves a message box as a child of the composer, which the test closes
    // itself.
    QMessageBox *box = composer->findChild<QMessageBox *>();
    EXPECT_EQ(box != nullptr, !GetParam().accepted);
    if (box) {
        EXPECT_EQ(box->windowTitle(), u"提示"_s);
        EXPECT_EQ(box->text(), picture ? u"图片文件最大支持2M"_s : u"语音文件最大支持5M"_s);
        box->close();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AttachmentLimits,
                         ::testing::Values(LimitCase{"PictureAtLimit", akPicture, 2097152, true},
                                           LimitCase{"PictureOneByteOver", akPicture, 2097153, false},
                                           LimitCase{"VoiceAtLimit", akVoice, 5242880, true},
                                           LimitCase{"VoiceOneByteOver", akVoice, 5242881, false},
                                           LimitCase{"ThreeMiBVoice", akVoice, 3 * 1048576, true},
                                           LimitCase{"ThreeMiBPicture", akPicture, 3 * 1048576, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ComposerEnv, MissingFileIsIgnored)
{
    TfrmSendBlog *composer = openNewMessage();
    // The call still returns true for a missing file, but nothing is attached and the button stays
    // enabled.
    EXPECT_TRUE(composer->AttachPicture(u"/nonexistent/p.png"_s));
    EXPECT_TRUE(composer->AttachedFile(akPicture).isEmpty());
    EXPECT_TRUE(composer->imgPic->isEnabled());
}

// ---- registry and placement ---------------------------------------------------------

TEST_F(ComposerEnv, SameKeyShowsOneWindowSetUpAgain)
{
    auto comment = [](const QString &prefill) {
        auto request = std::make_unique<TSendCommentRequest>();
        request->mi_id = u"42"_s;
        request->content = u"原文\r\n第二行"_s;
        request->Context1 = prefill;
        return request;
    };
    // The key is the comment prefix plus the message id. A second open with the same key returns
    // the same window and runs the setup again.
    TfrmSendBlog *first = OpenComposerWith(context(), kComposerComment + u"42"_s, [&](TfrmSendBlog &w) {
        w.SetupComment(comment(u" @小红 "_s));
    });
    first->RxRichEdit1->insertPlainText(u"写了一半"_s);
    TfrmSendBlog *second = OpenComposerWith(context(), kComposerComment + u"42"_s, [&](TfrmSendBlog &w) {
        w.SetupComment(comment(u" @小红 "_s));
    });
    EXPECT_EQ(first, second);
    EXPECT_EQ(ComposerKeys(), QStringList{kComposerComment + u"42"_s});
    // Running the setup again replaces the half-written text with the prefill.
    EXPECT_EQ(RichEditToText(*second->RxRichEdit1), u" @小红 "_s);
    EXPECT_EQ(second->SendMode, smComment);
    // The title quotes the content. Each of the \r and \n becomes a space, which gives the two
    // spaces in 原文  第二行.
    EXPECT_EQ(second->windowTitle(), u"评论 原文  第二行"_s);
    EXPECT_FALSE(second->imgPic->isVisibleTo(second));
    EXPECT_TRUE(second->imgPD->isVisibleTo(second));
}

TEST_F(ComposerEnv, CascadeAndBackToTheCorner)
{
    TfrmSendBlog *first = OpenComposer(context(), u"-102"_s);
    const QRect screen = first->screen()->geometry();
    // The first composer is centred on its screen.
    EXPECT_EQ(first->pos(), screen.center() - first->rect().center());
    TfrmSendBlog *second = OpenComposer(context(), u"-101"_s);
    // Each further composer is offset by (20, 24) from the previous one.
    EXPECT_EQ(second->pos(), first->pos() + QPoint(20, 24));
    // Near the bottom edge: the next one starts again at (24, 24).
    second->move(second->x(), screen.bottom() - second->height() - 10);
    TfrmSendBlog *third = OpenComposer(context(), u"-100"_s);
    EXPECT_EQ(third->pos(), QPoint(24, 24));
}

TEST_F(ComposerEnv, SetUpsShowTheirButtonsAndTitles)
{
    TfrmSendBlog *chat = OpenComposerWith(context(), kComposerChatRoom, [](TfrmSendBlog &w) { w.SetupChatRoom(); });
    EXPECT_EQ(chat->windowTitle(), u"发送聊天室信息"_s);
    EXPECT_EQ(chat->imgPic->pos(), QPoint(41, 155));
    EXPECT_EQ(chat->imgMusic->pos(), QPoint(71, 155));
    EXPECT_FALSE(chat->imgPD->isVisibleTo(chat));
    EXPECT_FALSE(chat->imgTD->isVisibleTo(chat));

    TfrmSendBlog *talk =
        OpenComposerWith(context(), kComposerTalkTo + u"小红"_s, [](TfrmSendBlog &w) { w.SetupTalkTo(u"小红"_s); });
    EXPECT_EQ(talk->windowTitle(), u"对小红说:"_s);
    EXPECT_EQ(RichEditToText(*talk->RxRichEdit1), u"对小红说:"_s);
    // The talk-to setup swaps the picture and voice buttons compared with the chat-room setup, and
    // sends in chat-room mode.
    EXPECT_EQ(talk->imgPic->pos(), QPoint(71, 155));
    EXPECT_EQ(talk->imgMusic->pos(), QPoint(41, 155));
    EXPECT_EQ(talk->SendMode, smChatRoom);

    TfrmSendBlog *topic =
        OpenComposerWith(context(), kComposerTopic + u"7"_s, [](TfrmSendBlog &w) { w.SetupTopic(u"夜话"_s); });
    EXPECT_EQ(topic->windowTitle(), u"发送语博 #夜话# "_s);
    EXPECT_EQ(topic->lblTopName->text(), u"Velmor #夜话# "_s);
    EXPECT_EQ(RichEditToText(*topic->RxRichEdit1), u"#夜话# "_s);
    // The cursor is placed after #夜话# , which is 5 characters.
    EXPECT_EQ(topic->RxRichEdit1->textCursor().position(), 5);
    topic->imgPDClick();
    // The topic button inserts a placeholder and selects it, so typing replaces it.
    EXPECT_EQ(topic->RxRichEdit1->textCursor().selectedText(), u"请在这里输入话题"_s);

    TfrmSendBlog *note = OpenComposerWith(context(), kComposerNote, [](TfrmSendBlog &w) {
        w.SetupNote(std::make_unique<TSendPieceRequest>());
    });
    EXPECT_EQ(note->windowTitle(), u"发送小纸条"_s);
    EXPECT_TRUE(note->imgExpre->isVisibleTo(note));
    // A note keeps only the emoticon button.
    for (TImage *hidden : {note->imgPD, note->imgTD, note->imgPic, note->imgMusic})
        EXPECT_FALSE(hidden->isVisibleTo(note));
}

// ---- sending against a loopback server ----------------------------------------------

class LoopbackComposer : public ComposerEnv
{
protected:
    void SetUp() override
    {
        AppSettings settings = AppSettings::get();
        // Each write host gets its own path prefix, /mw or /cw, so a request's path shows which
        // host it went to.
        settings.MessageWriteHost = server.baseUrl() + u"/mw"_s;
        settings.ChannelWriteHost = server.baseUrl() + u"/cw"_s;
        AppSettings::set(settings);
        // The logged-in user id, which the requests carry.
        DataModule1().LoginResponse->data.ui_id = u"7"_s;
    }
    void TearDown() override
    {
        // Held answers are released first. Otherwise a worker waiting for one would keep the base
        // TearDown's worker count from reaching 0.
        server.release();
        ComposerEnv::TearDown();
        // Restores the defaults, because SetUp changed the hosts.
        AppSettings::set(AppSettings::defaults());
    }

    // A composer of `mode`, set up with text ready to send.
    TfrmSendBlog *composerFor(int mode)
    {
        TfrmSendBlog *composer = nullptr;
        switch (mode) {
        case smComment:
            composer = OpenComposerWith(context(), kComposerComment + u"9"_s, [](TfrmSendBlog &w) {
                auto request = std::make_unique<TSendCommentRequest>();
                request->ui_id = u"7"_s;
                request->mi_id = u"9"_s;
                request->flag = u"3"_s;
                w.SetupComment(std::move(request));
            });
            break;
        case smForward:
            composer = OpenComposerWith(context(), kComposerForward + u"9"_s, [](TfrmSendBlog &w) {
                auto request = std::make_unique<TSendWeiboForwardRequest>();
                request->ui_id = u"7"_s;
                request->mi_id = u"9"_s;
                w.SetupForward(std::move(request));
            });
            break;
        case smNote:
            composer = OpenComposerWith(context(), kComposerNote, [](TfrmSendBlog &w) {
                auto request = std::make_unique<TSendPieceRequest>();
                request->if_id = u"3"_s;
                request->ui_id = u"7"_s;
                w.SetupNote(std::move(request));
            });
            break;
        case smChatRoom:
            composer = OpenComposerWith(context(), kComposerChatRoom, [](TfrmSendBlog &w) { w.SetupChatRoom(); });
            break;
        default:
            composer = openNewMessage();
        }
        composer->RxRichEdit1->insertPlainText(u"你好"_s);
        InsertGifFace(*composer->RxRichEdit1, 1);
        return composer;
    }

    // Sends from a composer of `mode` while the server holds the answer back.
    TfrmSendBlog *sendHeld(int mode, const QByteArray &answer)
    {
        // With hold set, the server keeps each request open without answering, until release.
        CannedReply held = CannedReply::json(answer);
        held.hold = true;
        server.setReply(held);
        TfrmSendBlog *composer = composerFor(mode);
        composer->imgSendClick();
        // Returns once the single request is being held, so the send is truly in flight.
        EXPECT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
        return composer;
    }

    // Lets the held answers go and gives any hand-back every chance to arrive.
    void releaseAndSettle()
    {
        server.release();
        EXPECT_TRUE(waitUntil([] { return RunningWorkerCount() == 0; }, 20000));
        // Twenty rounds of up to 10 ms deliver any result the finished worker posted back.
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    LoopbackHttpServer server;
};

// The form as text, whether it came url-encoded or as multipart.
QString sentText(const RecordedRequest &request)
{
    // Percent-decoding turns a url-encoded form into readable text. A multipart body has no
    // percent escapes to undo, so its text is left as it is.
    return QString::fromUtf8(QByteArray::fromPercentEncoding(request.body));
}

// Status 0 is success.
const QByteArray kOk = R"({"status":0,"error":"","data":{"message":{},"comment":{}}})";
// A sent message comes back whole.
const QByteArray kMessageOk = R"({"status":0,"error":"","data":{"message":)"
                              + messageJson("5", R"("")", userJson("7")) + R"(,"comment":{}}})";
// Gives a status-1 answer with the code as the error string. For example, failure("4") gives
// {"status":1,"error":"4","data":{}}.
QByteArray failure(const char *code) { return QByteArray("{\"status\":1,\"error\":\"") + code + "\",\"data\":{}}"; }

struct SendCase
{
    const char *name;
    int mode;
    // path is the request path the server must see, httpStatus and body are its answer, shown is
    // the expected result text, and closes is whether the window closes on its own.
    QByteArray path;
    int httpStatus;
    QByteArray body;
    QString shown;
    bool closes;
};

void PrintTo(const SendCase &c, std::ostream *out) { *out << c.name; }

class SendResults : public LoopbackComposer, public ::testing::WithParamInterface<SendCase>
{
};

TEST_P(SendResults, AnswerGivesTheDesignedText)
{
    const SendCase &c = GetParam();
    server.setReply(CannedReply::json(c.body, c.httpStatus));
    // A QPointer, because a closing composer deletes itself.
    QPointer<TfrmSendBlog> composer = composerFor(c.mode);
    composer->imgSendClick();
    EXPECT_TRUE(composer->SendingShown());
    // Waits until the window is gone or shows a result.
    ASSERT_TRUE(waitUntil([&] { return !composer || composer->ResultShown(); }, 20000));
    EXPECT_EQ(server.lastRequest().path(), c.path);
    EXPECT_TRUE(sentText(server.lastRequest()).contains(u"你好[开心]"_s));
    if (c.closes) {
        EXPECT_TRUE(waitUntil([&] { return !composer; }));
        return;
    }
    EXPECT_EQ(composer->ResultText(), c.shown);
    EXPECT_FALSE(composer->SendingShown());
    composer->imgEBackClick();
    // After a success the button closes the window; after a failure it goes back to editing.
    if (c.shown.endsWith(u'!'))
        EXPECT_TRUE(waitUntil([&] { return composer.isNull(); }));
    else
        EXPECT_FALSE(composer->ResultShown());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SendResults,
    ::testing::Values(
        SendCase{"MessageOk", smMessage, "/mw/message_send.do", 200, kMessageOk, u"语博发送成功!"_s, false},
        SendCase{"ChatRoomOkCloses", smChatRoom, "/mw/message_send_chat.do", 200, kMessageOk, {}, true},
        SendCase{"ChatRoomSensitive", smChatRoom, "/mw/message_send_chat.do", 200, failure("4"), u"涉及信息敏感词，不允许发送"_s, false},
        SendCase{"MessageCodeNine", smMessage, "/mw/message_send.do", 200, failure("9"), u"未知错误"_s, false},
        SendCase{"MessageServerError", smMessage, "/mw/message_send.do", 200, failure("-1"), u"服务器内部错误"_s, false},
        SendCase{"MessageHttp500", smMessage, "/mw/message_send.do", 500, "oops", u"网络连接超时"_s, false},
        SendCase{"CommentOk", smComment, "/mw/message_comment.do", 200, kOk, u"评论发送成功!"_s, false},
        SendCase{"CommentNoSuchMessage", smComment, "/mw/message_comment.do", 200, failure("5"), u"关联消息不存在"_s, false},
        SendCase{"ForwardOk", smForward, "/mw/message_forward.do", 200, kOk, u"微博转发成功!"_s, false},
        SendCase{"ForwardLocked", smForward, "/mw/message_forward.do", 200, failure("7"), u"账户被锁定"_s, false},
        SendCase{"NoteOk", smNote, "/cw/piece.do", 200, "{\"status\":0,\"error\":\"\",\"data\":\"\"}", u"小纸条发送成功!"_s, false},
        SendCase{"NoteEmpty", smNote, "/cw/piece.do", 200, failure("2"), u"纸条内容部能为空"_s, false},
        SendCase{"NoteCodeSix", smNote, "/cw/piece.do", 200, failure("6"), u"未知错误"_s, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(LoopbackComposer, CancelWhileTheServerHoldsTheAnswerChangesNothing)
{
    TfrmSendBlog *composer = sendHeld(smMessage, kMessageOk);
    // Backing out during the send hides the sending view and clears the composer's key.
    composer->imgE2BackClick();
    EXPECT_FALSE(composer->SendingShown());
    EXPECT_EQ(composer->CurrentKey, TfrmSendBlog::kNoKey);
    releaseAndSettle();
    // The answer that arrives after cancelling shows no result and leaves the text untouched.
    EXPECT_FALSE(composer->ResultShown());
    EXPECT_EQ(RichEditToText(*composer->RxRichEdit1), u"你好[开心]"_s);
}

TEST_F(LoopbackComposer, ReopeningTheSameKeyMidSendLeavesTheSendIntact)
{
    TfrmSendBlog *composer = sendHeld(smComment, kOk);
    // The opener resets the composer: its prepared request is freed while the worker sends.
    TfrmSendBlog *again = composerFor(smComment);
    EXPECT_EQ(again, composer);
    releaseAndSettle();
    // The reset composer shows no result for the first send.
    EXPECT_FALSE(again->ResultShown());
    const QString sent = sentText(server.requests().first());
    // The request on the wire still has the first setup's message id and text.
    EXPECT_TRUE(sent.contains(u"mi_id=9&"_s)) << qPrintable(sent);
    EXPECT_TRUE(sent.contains(u"你好[开心]"_s)) << qPrintable(sent);
}

TEST_F(LoopbackComposer, ClosingWhileSendingAbortsAndFreesTheWindow)
{
    QPointer<TfrmSendBlog> composer = sendHeld(smChatRoom, kMessageOk);
    // Closing during a held send deletes the window, and its worker still ends.
    composer->close();
    EXPECT_TRUE(waitUntil([&] { return composer.isNull(); }));
    EXPECT_TRUE(waitUntil([] { return RunningWorkerCount() == 0; }, 20000));
}

} // namespace
