#pragma once
// The token cut as the rule reads: the first token in markup order, at its first occurrence,
// with the text before and after it cut again. Recursive and copying, so only for the short
// texts that tests and the fuzz target check the real cut against.

#include "uBlagMarkup.h"

#include <QStringList>

namespace velmor::test {

inline QStringList recursiveCut(const QString &text, const QList<TBlag> &tokens)
{
    if (text.isEmpty())
        return {};
    for (const TBlag &token : tokens) {
        const qsizetype at = token.Text.isEmpty() ? -1 : text.indexOf(token.Text);
        if (at >= 0)
            return recursiveCut(text.left(at), tokens) + QStringList{token.Text}
                   + recursiveCut(text.mid(at + token.Text.size()), tokens);
    }
    return {text};
}

} // namespace velmor::test
