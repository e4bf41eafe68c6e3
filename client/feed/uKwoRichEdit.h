#pragma once
// The rich edit of the composers: plain text plus emoticons, each emoticon one object
// character that carries its number and is drawn as its animated picture. Only the picker
// puts emoticons in; pasting or dropping brings plain text only.

#include <QSet>
#include <QString>
#include <QTextEdit>

#include <functional>

namespace velmor {

class TKwoRichEdit : public QTextEdit
{
    Q_OBJECT
public:
    static constexpr int kNoLimit = 0;

    explicit TKwoRichEdit(QWidget *parent = nullptr);
    ~TKwoRichEdit() override;

    QString HintStr() const { return m_hintStr; }
    // Sets the prompt and shows it as the text, in the prompt colour.
    void setHintStr(const QString &hint);
    int LineSpace() const { return m_lineSpace; }
    // Applies the line spacing to the whole text.
    void setLineSpace(int value);
    // Most characters the editor takes (an emoticon is one); kNoLimit for none.
    int MaxLength() const { return m_maxLength; }
    void setMaxLength(int value) { m_maxLength = value; }

    std::function<void()> OnEnterNew;
    std::function<void()> OnExitNew;

    // Empties the editor and stops the animations it ran.
    void ClearContent();
    // True while the grey prompt stands in for an empty text.
    bool IsPromptShown() const;

    static QColor PromptColour();

protected:
    void showEvent(QShowEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    QMimeData *createMimeDataFromSelection() const override;

private:
    friend void InsertGifFace(TKwoRichEdit &edit, int n);
    void animate(int n);
    void enforceMaxLength();
    void setTextColour(const QColor &colour);

    QString m_hintStr;
    int m_lineSpace = 0;
    int m_maxLength = kNoLimit;
    QSet<int> m_animated;
};

// Puts emoticon n (1..60) at the caret, replacing the selection.
void InsertGifFace(TKwoRichEdit &edit, int n);
// The editor's content with each emoticon written as its code text at its place; line
// breaks typed by the user become "\n"; no object character survives.
QString RichEditToText(const QTextEdit &edit);

} // namespace velmor
