#include "uBlagMarkup.h"

#include <QSet>
#include <QStringView>
#include <QXmlStreamReader>

#include <vector>


namespace {

constexpr int kFaceLimit = 61;

// Text of the current element's descendants, leaving the reader at its end element.
QString readElementText(QXmlStreamReader &xml)
{
    return xml.readElementText(QXmlStreamReader::IncludeChildElements);
}

bool nameIs(const QXmlStreamReader &xml, QStringView name)
{
    return xml.name().compare(name, Qt::CaseInsensitive) == 0;
}

// The "id" element inside "parms".
QString readParmsId(QXmlStreamReader &xml)
{
    QString id;
    while (xml.readNextStartElement()) {
        if (nameIs(xml, u"id"))
            id = readElementText(xml);
        else
            xml.skipCurrentElement();
    }
    return id;
}

TBlag readToken(QXmlStreamReader &xml)
{
    TBlag token;
    while (xml.readNextStartElement()) {
        if (nameIs(xml, u"text"))
            token.Text = readElementText(xml);
        else if (nameIs(xml, u"type"))
            token.Kind = readElementText(xml).trimmed().toInt();
        else if (nameIs(xml, u"parms"))
            token.ID = readParmsId(xml);
        else
            xml.skipCurrentElement();
    }
    if (token.Kind == bkFace) {
        bool ok = false;
        const int number = token.ID.trimmed().toInt(&ok);
        if (!ok || number >= kFaceLimit)
            token.Kind = bkText;
    }
    return token;
}

} // namespace

QList<TBlag> ReadBlagMarkup(const QString &markup)
{
    QList<TBlag> tokens;
    if (markup.trimmed().isEmpty())
        return tokens;
    QXmlStreamReader xml(markup);
    if (!xml.readNextStartElement())
        return {};
    QSet<QString> texts;
    while (xml.readNextStartElement()) {
        TBlag token = readToken(xml);
        if (tokens.size() < kMaxBlags && !texts.contains(token.Text)) {
            texts.insert(token.Text);
            tokens.append(std::move(token));
        }
    }
    // Drain the rest: a document that breaks later is not well-formed as a whole.
    while (!xml.atEnd())
        xml.readNext();
    if (xml.hasError())
        return {};
    return tokens;
}

namespace {

// Cutting without recursion or copies of the rest. The first token (in markup order) that
// occurs in a stretch splits it at each of its occurrences; the stretches between them
// hold no earlier token and not this one, so they are cut with the later tokens only. One
// frame per token level is open at a time, so the stack is bounded by the token count.
class TBlagCutter
{
public:
    TBlagCutter(const QString &text, const QList<TBlag> &tokens)
        : m_text(text)
        , m_tokens(tokens)
    {
    }

    QList<TExecBlag> Run()
    {
        open(0, m_text.size(), 0);
        while (!m_frames.empty() && m_pieces.size() < kMaxBlagPieces)
            step();
        return std::move(m_pieces);
    }

private:
    // [From, To) is split at the occurrences of token Token; Pending is an occurrence whose
    // stretch before it is being cut and which is emitted next.
    struct TFrame
    {
        qsizetype From;
        qsizetype To;
        qsizetype Token;
        qsizetype Pending = -1;
    };

    qsizetype find(qsizetype from, qsizetype to, const QString &needle) const
    {
        const qsizetype at = QStringView(m_text).sliced(from, to - from).indexOf(needle);
        return at < 0 ? -1 : from + at;
    }

    void open(qsizetype from, qsizetype to, qsizetype firstToken)
    {
        if (from >= to)
            return;
        for (qsizetype i = firstToken; i < m_tokens.size(); ++i) {
            // An empty token text "occurs" everywhere and would never let the cut end.
            if (!m_tokens.at(i).Text.isEmpty() && find(from, to, m_tokens.at(i).Text) >= 0) {
                m_frames.push_back({from, to, i});
                return;
            }
        }
        const QString plain = m_text.sliced(from, to - from);
        m_pieces.append(TExecBlag{QString(), plain, plain, bkText});
    }

    void step()
    {
        TFrame &frame = m_frames.back();
        const TBlag &token = m_tokens.at(frame.Token);
        if (frame.Pending >= 0) {
            m_pieces.append(TExecBlag{token.ID, token.Text, token.Text, token.Kind});
            frame.From = frame.Pending + token.Text.size();
            frame.Pending = -1;
            return;
        }
        const TFrame current = frame;
        const qsizetype at = current.From < current.To ? find(current.From, current.To, token.Text) : -1;
        if (at < 0) {
            m_frames.pop_back();
            open(current.From, current.To, current.Token + 1);
            return;
        }
        frame.Pending = at;
        open(current.From, at, current.Token + 1);
    }

    const QString &m_text;
    const QList<TBlag> &m_tokens;
    std::vector<TFrame> m_frames;
    QList<TExecBlag> m_pieces;
};

} // namespace

QList<TExecBlag> CutByBlags(const QString &text, const QList<TBlag> &tokens)
{
    return TBlagCutter(text, tokens).Run();
}
