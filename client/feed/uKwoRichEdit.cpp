/*
 * Implements the composer editor. Each emoticon is an object replacement character whose format
 * carries a custom object type and the emoticon's number, and TFaceObject paints it from the
 * shared animation's current frame. Text leaves the editor through textOfRange, which writes each
 * object as its code, and enters as plain text by pasting or as an object through InsertGifFace.
 * m_animated records each emoticon number whose animation the viewport is attached to, so
 * ClearContent and the destructor can detach them and showEvent can resume them.
 */
#include "uKwoRichEdit.h"

#include "VelmorFonts.h"
#include "uEmoticons.h"
#include "uFeedResources.h"

#include <QAbstractTextDocumentLayout>
#include <QMimeData>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextObjectInterface>

using namespace Qt::StringLiterals;

namespace velmor {
namespace {

// Both ids sit just past Qt's user ranges. faceOf reads them back, so the object type and number
// property set in InsertGifFace must match these.
constexpr int kFaceObjectType = QTextFormat::UserObject + 1;
constexpr int kFaceNumberProperty = QTextFormat::UserProperty + 1;
constexpr int kFontPoints = 9;
constexpr int kLineSpacing = 4;
constexpr QRgb kPromptColour = qRgb(160, 160, 160);

// The same name is used to attach, detach, resume and draw, so all of these must derive it here.
QString animatedName(int n)
{
    return FaceName(n) + u"_1"_s;
}

// Returns 0 for any format that is not an emoticon object or whose number lies outside
// 1..kFaceCount; 0 stands for "no emoticon".
int faceOf(const QTextFormat &format)
{
    if (format.objectType() != kFaceObjectType)
        return 0;
    const int n = format.intProperty(kFaceNumberProperty);
    return n >= 1 && n <= kFaceCount ? n : 0;
}

// Draws an emoticon object as the current frame of its shared animation.
class TFaceObject : public QObject, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    using QObject::QObject;

    QSizeF intrinsicSize(QTextDocument *, int, const QTextFormat &format) override
    {
        // Numbers from 30 up get the large square side and lower ones the small side, so 29 gets
        // kSmallFace and 30 gets kLargeFace.
        const int side = faceOf(format) >= 30 ? TExpressionPanel::kLargeFace : TExpressionPanel::kSmallFace;
        return QSizeF(side, side);
    }

    void drawObject(QPainter *painter, const QRectF &rect, QTextDocument *, int, const QTextFormat &format) override
    {
        const QString name = animatedName(faceOf(format));
        // When the shared animation yields a null frame, the still resource picture of the same
        // name is drawn.
        QPixmap frame = feed::AnimationFrame(name);
        if (frame.isNull())
            frame = feed::ResPixmap(name);
        painter->drawPixmap(rect.toRect(), frame);
    }
};

// The format that typed text takes: whatever the caret stood after, never an object.
QTextCharFormat textFormat(QTextCharFormat format)
{
    // Stripping both properties means text typed or pasted after an emoticon is not itself marked
    // as an emoticon object.
    format.clearProperty(QTextFormat::ObjectType);
    format.clearProperty(kFaceNumberProperty);
    return format;
}

// Positions [from, to) of the document as text with codes.
QString textOfRange(const QTextDocument &document, int from, int to)
{
    QString out;
    QTextCursor cursor(document.begin());
    for (int i = from; i < to; ++i) {
        const QChar ch = document.characterAt(i);
        if (ch == QChar::ObjectReplacementCharacter) {
            // The cursor only serves to read formats. At position i+1, charFormat() gives the
            // format of the character just before it, which is the object at i.
            cursor.setPosition(i + 1);
            out += FaceCode(faceOf(cursor.charFormat()));  // anything else that slipped in: nothing
        } else if (ch == QChar::ParagraphSeparator || ch == QChar::LineSeparator) {
            out += u'\n';
        } else if (ch == QChar::Nbsp) {
            out += u' ';
        } else {
            out += ch;
        }
    }
    return out;
}

} // namespace

TKwoRichEdit::TKwoRichEdit(QWidget *parent)
    : QTextEdit(parent)
{
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont font(SongTi());
    font.setPointSize(kFontPoints);
    setFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Qt::white);
    setPalette(palette);
    document()->documentLayout()->registerHandler(kFaceObjectType, new TFaceObject(this));
    // The limit is checked after every change, including text inserted by code or by pasting, not
    // only after typing.
    connect(this, &QTextEdit::textChanged, this, &TKwoRichEdit::enforceMaxLength);
}

TKwoRichEdit::~TKwoRichEdit()
{
    // Detaches each animation this editor attached, so no shared animation keeps repainting a
    // destroyed viewport.
    for (int n : std::as_const(m_animated))
        feed::DetachAnimation(viewport(), animatedName(n));
}

QColor TKwoRichEdit::PromptColour()
{
    return QColor(kPromptColour);
}

void TKwoRichEdit::setTextColour(const QColor &colour)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Text, colour);
    setPalette(palette);
}

void TKwoRichEdit::setHintStr(const QString &hint)
{
    m_hintStr = hint;
    setTextColour(PromptColour());
    setPlainText(hint);
}

bool TKwoRichEdit::IsPromptShown() const
{
    // The whole plain text is compared with the prompt, so any edit to it ends the prompt state.
    return !m_hintStr.isEmpty() && toPlainText() == m_hintStr;
}

void TKwoRichEdit::setLineSpace(int value)
{
    m_lineSpace = value;
    QTextCursor cursor(document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    // Any positive value gives the same fixed 4-pixel gap between lines, whatever its size. Zero
    // or less restores single height.
    format.setLineHeight(value > 0 ? kLineSpacing : 0,
                         value > 0 ? QTextBlockFormat::LineDistanceHeight : QTextBlockFormat::SingleHeight);
    cursor.mergeBlockFormat(format);
}

void TKwoRichEdit::ClearContent()
{
    clear();
    // The caret format is stripped of emoticon properties so the next typed text is plain.
    setCurrentCharFormat(textFormat(currentCharFormat()));
    for (int n : std::as_const(m_animated))
        feed::DetachAnimation(viewport(), animatedName(n));
    m_animated.clear();
}

void TKwoRichEdit::showEvent(QShowEvent *event)
{
    QTextEdit::showEvent(event);
    // A hidden editor lets its animations pause, so each one it uses is resumed when it is shown.
    for (int n : std::as_const(m_animated))
        feed::ResumeAnimation(animatedName(n));
}

void TKwoRichEdit::animate(int n)
{
    // Each number is attached only once. Deleting an emoticon's character does not detach it;
    // detaching happens only in ClearContent and the destructor.
    if (m_animated.contains(n))
        return;
    m_animated.insert(n);
    feed::AttachAnimation(viewport(), animatedName(n));
}

void TKwoRichEdit::enforceMaxLength()
{
    // characterCount includes the closing paragraph separator, hence the minus 1. For example,
    // with a limit of 140 and 143 characters the excess is 3, and the 3 characters just before the
    // caret are removed, where the new text went in.
    const int excess = document()->characterCount() - 1 - m_maxLength;
    if (m_maxLength == kNoLimit || excess <= 0)
        return;
    QTextCursor cursor = textCursor();
    const int end = cursor.position();
    // This clamps at 0 when the caret is nearer the start than the excess, so fewer characters may
    // be removed.
    cursor.setPosition(std::max(0, end - excess));
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    // The removal emits textChanged again and re-enters this method. That call returns early
    // unless clamping left some excess.
    cursor.removeSelectedText();
}

void TKwoRichEdit::focusInEvent(QFocusEvent *event)
{
    // The prompt is cleared and the colour set to black before the base handler runs, so the user
    // types into an empty editor.
    if (IsPromptShown()) {
        clear();
        setTextColour(Qt::black);
    }
    QTextEdit::focusInEvent(event);
    if (OnEnterNew)
        OnEnterNew();
}

void TKwoRichEdit::focusOutEvent(QFocusEvent *event)
{
    // An editor left empty, or holding only whitespace, shows the prompt again in place of that
    // whitespace. Nothing happens when no prompt is set.
    if (!m_hintStr.isEmpty() && (IsPromptShown() || RichEditToText(*this).trimmed().isEmpty()))
        setHintStr(m_hintStr);
    QTextEdit::focusOutEvent(event);
    if (OnExitNew)
        OnExitNew();
}

bool TKwoRichEdit::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasText();
}

// Pictures and markup from elsewhere would become foreign objects: only their text comes in.
void TKwoRichEdit::insertFromMimeData(const QMimeData *source)
{
    if (!source->hasText())
        return;
    QString text = source->text();
    // Object characters are stripped, so pasted text cannot bring in a bare object that faceOf
    // would read as no emoticon.
    text.remove(QChar::ObjectReplacementCharacter);
    QTextCursor cursor = textCursor();
    // Uses the plain form of the caret format, so text pasted right after an emoticon is not
    // marked as an object.
    cursor.insertText(text, textFormat(cursor.charFormat()));
    setTextCursor(cursor);
    ensureCursorVisible();
}

QMimeData *TKwoRichEdit::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    auto *data = new QMimeData;
    // Copying and dragging out give the same text-with-codes form that RichEditToText produces.
    data->setText(textOfRange(*document(), cursor.selectionStart(), cursor.selectionEnd()));
    return data;
}

void InsertGifFace(TKwoRichEdit &edit, int n)
{
    // Numbers without a code are ignored, so every emoticon in the document can be written back as
    // text.
    if (FaceCode(n).isEmpty())
        return;
    QTextCursor cursor = edit.textCursor();
    const QTextCharFormat plain = textFormat(cursor.charFormat());
    QTextCharFormat face = plain;
    face.setObjectType(kFaceObjectType);
    face.setProperty(kFaceNumberProperty, n);
    face.setVerticalAlignment(QTextCharFormat::AlignBottom);
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), face);
    // Both the cursor's format and the editor's current format go back to plain, so the next typed
    // character is not another object.
    cursor.setCharFormat(plain);
    edit.setTextCursor(cursor);
    edit.setCurrentCharFormat(plain);
    edit.animate(n);
    edit.ensureCursorVisible();
}

QString RichEditToText(const QTextEdit &edit)
{
    const QTextDocument &document = *edit.document();
    // The minus 1 leaves out the document's closing paragraph separator, which would otherwise
    // come out as a trailing "\n".
    return textOfRange(document, 0, document.characterCount() - 1);
}

} // namespace velmor

#include "uKwoRichEdit.moc"
