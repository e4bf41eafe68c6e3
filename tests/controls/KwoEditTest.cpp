// The prompt edit box as a user meets it: prompt and input looks, masking, focus, Ctrl+A.

#include "KwoEdit.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using velmor::TKwoEdit;

namespace {

// Puts two TKwoEdit boxes in a shown, active window: `edit` carries the prompt kPrompt and counts
// its OnEnter and OnExit calls, while `other` exists only to take focus away. SetUp gives focus to
// `other` and then zeroes the counters, so every test starts from the prompt look with no enter or
// exit counted. focusEdit and leaveEdit move focus and process events, so the edit's focus
// handling has run before any check. The tests cover password masking, the prompt returning after
// an empty or blank exit, prompt text treated as empty, tab focus not selecting, and Ctrl+A
// against Ctrl+Shift+A.
class KwoEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&window);
        edit = new TKwoEdit(&window);
        other = new TKwoEdit(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        edit->setHintStr(kPrompt);
        edit->OnEnter = [this](QObject *) { ++entered; };
        edit->OnExit = [this](QObject *) { ++exited; };
        window.show();
        window.activateWindow();
        // Focus changes only take effect in an active window; if the window never becomes active,
        // the test stops here.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        other->setFocus();
        QCoreApplication::processEvents();
        // Reset after the setup focus moves, which may already have called the handlers.
        entered = exited = 0;
    }

    void focusEdit(Qt::FocusReason reason = Qt::MouseFocusReason)
    {
        edit->setFocus(reason);
        QCoreApplication::processEvents();
        // An ASSERT inside a void helper only leaves the helper; the calling test keeps running.
        ASSERT_TRUE(edit->hasFocus());
    }
    void leaveEdit()
    {
        other->setFocus();
        QCoreApplication::processEvents();
        ASSERT_FALSE(edit->hasFocus());
    }
    QColor textColor() const { return edit->palette().color(QPalette::Text); }

    const QString kPrompt = u"6~20位字符"_s;
    QWidget window;
    TKwoEdit *edit = nullptr;
    TKwoEdit *other = nullptr;
    int entered = 0;
    int exited = 0;
};

TEST_F(KwoEditTest, PasswordPromptIsClearTypingIsMaskedAndEmptyExitRestoresPrompt)
{
    edit->setIsPwd(true);
    // The prompt shows in clear text even in password mode; masking applies only to text the user
    // types.
    EXPECT_EQ(edit->displayText(), kPrompt);
    EXPECT_EQ(textColor(), TKwoEdit::promptColor());

    focusEdit();
    EXPECT_EQ(edit->text(), QString());
    EXPECT_EQ(entered, 1);
    QTest::keyClicks(edit, u"abc1"_s);
    EXPECT_EQ(edit->text(), u"abc1"_s);
    // Four typed characters show as four mask characters.
    EXPECT_EQ(edit->displayText(), u"****"_s);
    EXPECT_EQ(textColor(), QColor(Qt::black));

    // The box is cleared before leaving, so the exit sees empty text.
    edit->clear();
    leaveEdit();
    EXPECT_EQ(exited, 1);
    EXPECT_EQ(edit->displayText(), kPrompt);
    EXPECT_EQ(textColor(), TKwoEdit::promptColor());
}

TEST_F(KwoEditTest, LeavingWithTextKeepsItLeavingWithBlanksPutsPromptBack)
{
    focusEdit();
    // insert adds text without key events.
    edit->insert(u"小明"_s); // as an input method delivers it
    leaveEdit();
    EXPECT_EQ(edit->text(), u"小明"_s);
    EXPECT_TRUE(edit->isInputLook());

    focusEdit();
    // Text made only of spaces counts as empty when leaving, so the prompt comes back.
    edit->setText(u"   "_s);
    leaveEdit();
    EXPECT_EQ(edit->text(), kPrompt);
    EXPECT_FALSE(edit->isInputLook());
    EXPECT_EQ(exited, 2);
}

TEST_F(KwoEditTest, TextEqualToPromptCountsAsEmptyOnFocus)
{
    edit->setText(kPrompt);
    // Text equal to the prompt, even in the input look, is cleared on entry just like the prompt
    // look.
    edit->SetInputLook(true);
    focusEdit();
    EXPECT_EQ(edit->text(), QString());
}

TEST_F(KwoEditTest, RememberedValueIsNotSelectedWhenTabbedInto)
{
    edit->setText(u"user@example.org"_s);
    edit->SetInputLook(true);
    focusEdit(Qt::TabFocusReason);
    EXPECT_FALSE(edit->hasSelectedText());
}

TEST_F(KwoEditTest, CtrlASelectsAllButCtrlShiftADoesNot)
{
    focusEdit();
    QTest::keyClicks(edit, u"hello"_s);
    // Ctrl+A with Shift added must neither select nor alter the text.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(edit->hasSelectedText());
    EXPECT_EQ(edit->text(), u"hello"_s);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(edit->selectedText(), u"hello"_s);
}

} // namespace
