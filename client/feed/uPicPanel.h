#pragma once
// The attachment strip of the composers: at most one picture and one voice file, each a
// small thumbnail with a close button.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

namespace velmor {
class TImage;
class TKwoTimer;
} // namespace velmor

enum TAttachmentKind { akPicture = 0, akVoice = 1 };

class TPicPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSize = 35;

    TPicPanel(QWidget *strip, int kind, const QString &file);

    QString FilePath() const { return m_filePath; }
    int Kind() const { return m_kind; }
    QString Key() const { return m_key; }
    velmor::TImage *Thumbnail() const { return m_thumb; }
    velmor::TImage *CloseButton() const { return m_close; }

    std::function<void(TPicPanel *)> OnCloseClick;

private:
    QString m_filePath;
    int m_kind;
    QString m_key;
    velmor::TImage *m_thumb;
    velmor::TImage *m_close;
};

class TPicPanelBig : public QWidget
{
    Q_OBJECT
public:
    explicit TPicPanelBig(QWidget *parent = nullptr);
    ~TPicPanelBig() override;

    int ItemCount() const { return int(m_items.size()); }
    // Fired after an attachment was removed by its close button.
    std::function<void(QObject *Sender)> NoticeDelEvent;

    // Nothing when an attachment of that kind exists already.
    void AddAttachment(int kind, const QString &file);
    TPicPanel *FindAttachment(int kind) const;
    void ClearAttachments();

private:
    void layoutItems();
    void removeByKey(const QString &key);

    QWidget *m_bg;
    std::vector<TPicPanel *> m_items;
    velmor::TKwoTimer *m_removeTimer;
};
