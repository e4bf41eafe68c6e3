#pragma once
// Message text as rich text: plain runs painted onto the panel's canvas, @user, channel and
// URL links as clickable labels, emoticons as small animated pictures, with its own wrap.

#include "uBlagMarkup.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class TBlogCanvas;

// A font with its colour, as the painted text and the link labels use it.
struct TEtFont
{
    QFont Font;
    QColor Color;
};

// A link of the message: a transparent label whose whole group underlines under the pointer.
class TEtLinkLabel : public QWidget
{
    Q_OBJECT
public:
    TEtLinkLabel(QWidget *panel, const TExecBlag &piece, const TEtFont &font);

    QString Caption() const { return m_caption; }
    QString Hint() const { return toolTip(); }
    int Tag() const { return m_group; }
    bool Underlined() const { return m_font.underline(); }
    void SetUnderline(bool on);

    std::function<void(TEtLinkLabel *)> OnClick;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void underlineGroup(bool on);

    QString m_caption;
    QFont m_font;
    QColor m_color;
    int m_group;
};

// An emoticon: the animated picture "face_<id>_1" stretched to the emoticon size.
class TEtFacePicture : public QWidget
{
    Q_OBJECT
public:
    TEtFacePicture(QWidget *panel, const QString &resName);
    ~TEtFacePicture() override;

    QString ResName() const { return m_resName; }
    bool HasPicture() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QString m_resName;
};

class TContentEt
{
public:
    // Labels and pictures go on `panel`; plain text is painted on `canvas`.
    TContentEt(QWidget *panel, TBlogCanvas *canvas);
    ~TContentEt();
    TContentEt(const TContentEt &) = delete;
    TContentEt &operator=(const TContentEt &) = delete;

    int Left = 0;
    int Top = 0;
    int MaxWidth = 190;
    int LineSpace = 12;
    int FaceWidth = 0;
    int FaceHeight = 0;
    TEtFont TextFont;
    TEtFont AtFont;
    TEtFont ChannelFont;
    TEtFont UrlFont;
    // Lines start only above Top + MaxTextHeight; what does not fit is shown cut ("...").
    int MaxTextHeight = 2000;
    int TextHeight = 0;
    // kind 4 (a user id), 15 (a channel id) or 16 (a URL), and the value.
    std::function<void(int, const QString &)> OnLinkClick;

    void SetContent(const QString &text, const QString &markup);

    // What the last SetContent placed, for owners and tests.
    const QList<TExecBlag> &Placed() const { return m_placed; }
    // The text did not fit the token or height bounds and ends in the cut mark.
    bool Cut() const { return m_cut; }
    static inline const QString kCutMark = QStringLiteral("...");
    QList<TEtLinkLabel *> Links() const;
    QList<TEtFacePicture *> Faces() const;

private:
    struct TLocatePara;

    const TEtFont &fontOf(int kind) const;
    void layout(const QList<TExecBlag> &pieces, bool cutShort);
    bool lineStartsBeyondBound(const TLocatePara &para) const;
    // False when the piece would start a line beyond the height bound.
    bool placeText(TLocatePara &para, TExecBlag piece, bool mayPassBound = false);
    bool placeFace(TLocatePara &para, TExecBlag piece);
    void finishLine(TLocatePara &para);
    void draw();
    void linkClicked(TEtLinkLabel *label);

    QPointer<QWidget> m_panel;
    QPointer<TBlogCanvas> m_canvas;
    std::vector<QPointer<QWidget>> m_controls;
    QList<TBlag> m_tokens;
    QList<TExecBlag> m_placed;
    int m_groupCounter = 1;
    bool m_cut = false;
};
