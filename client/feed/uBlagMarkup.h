#pragma once
// The message token markup: the tokens an answer lists for a message text (mentions,
// channels, links, emoticons) and the cutting of the text at their occurrences. Text and
// markup come from other users and the service, so both are bounded here.

#include <QList>
#include <QString>

// Token kinds of the message markup.
enum TBlagKind { bkText = 0, bkAt = 1, bkChannel = 2, bkUrl = 3, bkFace = 4 };

// One entry of the markup: the exact characters of the token in the message text.
struct TBlag
{
    QString ID;
    QString Text;
    int Kind = bkText;
};

// One piece of the cut text, later one placed item.
struct TExecBlag
{
    QString ID;
    QString Text;
    QString Key;
    int Kind = bkText;
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    int Group = 0;
};

// A message needs a few dozen tokens; markup from outside may list hundreds of thousands.
inline constexpr qsizetype kMaxBlags = 200;
// More pieces than this could never be shown within a message's height: the text after
// them is not cut at all.
inline constexpr qsizetype kMaxBlagPieces = 500;

// Reads the token markup: every child element of the root is one token. Markup that is
// empty or not well-formed gives no tokens. At most kMaxBlags tokens are kept; a token
// whose text repeats an earlier one is dropped, since the earlier one always wins the cut.
QList<TBlag> ReadBlagMarkup(const QString &markup);

// Cuts the text at every occurrence of a token text, earlier tokens first. Iterative and
// linear in the text length for a bounded token list; stops after kMaxBlagPieces pieces,
// so the pieces then cover only the start of the text.
QList<TExecBlag> CutByBlags(const QString &text, const QList<TBlag> &tokens);
