// Feeds arbitrary markup and message text to the token markup reader and the cutter. The
// input is the markup, a zero byte, then the text (both UTF-8); a first byte with its low
// bit set takes the tokens straight from the markup part instead (one per line, the first
// character its kind), so that the cutter meets token lists the XML reader would rarely give.
// Beyond not crashing it checks the bounds, that the pieces spell the start of the text,
// and, on short inputs, that the cut is the one of the recursive rule.

#include "RecursiveBlagCut.h"
#include "uBlagMarkup.h"

#include <QSet>
#include <QStringList>

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

QList<TBlag> tokensFromLines(const QString &lines)
{
    QList<TBlag> tokens;
    for (const QString &line : lines.split(QLatin1Char('\n'))) {
        if (!line.isEmpty())
            tokens.append({QString(), line.sliced(1), line.at(0).unicode() % 5});
    }
    return tokens;
}

void checkRead(const QList<TBlag> &tokens)
{
    check(tokens.size() <= kMaxBlags);
    QSet<QString> texts;
    for (const TBlag &token : tokens) {
        check(!texts.contains(token.Text));
        texts.insert(token.Text);
        if (token.Kind == bkFace) {
            bool ok = false;
            check(token.ID.trimmed().toInt(&ok) < 61 && ok);
        }
    }
}

void checkCut(const QString &text, const QList<TBlag> &tokens)
{
    const QList<TExecBlag> pieces = CutByBlags(text, tokens);
    check(pieces.size() <= kMaxBlagPieces);
    QString spelled;
    QStringList texts;
    for (const TExecBlag &piece : pieces) {
        check(!piece.Text.isEmpty());
        check(piece.Key == piece.Text);
        spelled += piece.Text;
        texts << piece.Text;
    }
    check(text.startsWith(spelled));
    if (pieces.size() < kMaxBlagPieces)
        check(spelled.size() == text.size());
    if (text.size() <= 200 && tokens.size() <= 16)
        check(texts == velmor::test::recursiveCut(text, tokens));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const bool rawTokens = data[0] & 1;
    const QByteArrayView input(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const qsizetype split = input.indexOf('\0');
    const QString markup = QString::fromUtf8(split < 0 ? input : input.first(split));
    const QString text = split < 0 ? QString() : QString::fromUtf8(input.sliced(split + 1));

    QList<TBlag> tokens = rawTokens ? tokensFromLines(markup) : ReadBlagMarkup(markup);
    if (!rawTokens)
        checkRead(tokens);
    checkCut(text, tokens);
    return 0;
}
