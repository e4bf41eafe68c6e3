/*
 * Builds the attachment strip. Each TPicPanel shows a thumbnail and a close button: the thumbnail
 * is a resource picture for voice and the file's own picture otherwise, and the close button is
 * tagged with the item's unique key. TPicPanelBig keeps the items in insertion order, at most one
 * per kind, and lays them out left to right. When a close button is clicked, the item is removed
 * by that key one timer tick later.
 */
#include "uPicPanel.h"

#include "KwoTimer.h"
#include "MyBaseVo.h"
#include "uFeedResources.h"
#include "uKwoImgMouseOpt.h"
#include "uKwoPublicPicture.h"
#include "uKwoPublicText.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;
using namespace velmor;

namespace {

constexpr int kCloseSize = 12;
constexpr int kItemGap = 10;

// What the removal timer carries: the key of the item whose close button was clicked.
class TPicKey : public TRecord
{
public:
    explicit TPicKey(QString key) : Key(std::move(key)) {}
    QString Key;
};

} // namespace

TPicPanel::TPicPanel(QWidget *strip, int kind, const QString &file)
    : QWidget(strip)
    , m_filePath(file)
    , m_kind(kind)
    , m_key(NewGuidName())
    , m_thumb(new TImage(this))
    , m_close(new TImage(this))
{
    // The item sits 2 pixels below the strip's top; its x position is set by layoutItems.
    setGeometry(0, 2, kSize, kSize);
    m_thumb->setGeometry(0, 0, kSize, kSize);
    m_thumb->setStretch(true);
    AttachImgMouseEvent(m_thumb, imfMouseMove, 0, QString());
    if (kind == akVoice) {
        LoadResImage(*m_thumb, u"ff"_s);
    } else if (QFileInfo::exists(file)) {
        QFile picture(file);
        if (picture.open(QIODevice::ReadOnly))
            m_thumb->setGraphic(LoadGraphicFromData(picture.readAll()));
    }
    ShrinkPictureToClient(*m_thumb);

    m_close->setGeometry(kSize - kCloseSize - 2, 2, kCloseSize, kCloseSize);
    AttachImgMouseEvent(m_close, imfMouseMove | imfMouseDown | imfMouseUp, kImgButtonTag, u"close_"_s);
    LoadResImage(*m_close, u"close_1"_s);
    // The key is stored on the close button as a property. Both the removal callback and
    // removeByKey read it back from there.
    m_close->setProperty("Key", m_key);
    m_close->raise();
    feed::OnClicked(m_close, [this] {
        if (OnCloseClick)
            OnCloseClick(this);
    });
}

TPicPanelBig::TPicPanelBig(QWidget *parent)
    : QWidget(parent)
    , m_bg(new QWidget(this))
    , m_removeTimer(NewKwoTimer(this))
{
    // The strip starts hidden, and removing its last item hides it again.
    setVisible(false);
    m_bg->setGeometry(rect());
}

TPicPanelBig::~TPicPanelBig() = default;

void TPicPanelBig::AddAttachment(int kind, const QString &file)
{
    if (FindAttachment(kind))
        return;
    auto *item = new TPicPanel(this, kind, file);
    // The click is handled first; the item goes on the next timer tick, never under its
    // own close button's event.
    item->OnCloseClick = [this](TPicPanel *clicked) {
        // The key is captured as a string rather than an item pointer. If ClearAttachments deletes
        // the item before the tick, removeByKey simply finds no match.
        m_removeTimer->Start(new TPicKey(clicked->CloseButton()->property("Key").toString()), 1,
                             [this](TRecord *obj) {
                                 // The timer hands the record over to this callback; the
                                 // unique_ptr frees it when the callback ends.
                                 std::unique_ptr<TRecord> owned(obj);
                                 removeByKey(static_cast<TPicKey *>(obj)->Key);
                             });
    };
    item->show();
    m_items.push_back(item);
    layoutItems();
}

TPicPanel *TPicPanelBig::FindAttachment(int kind) const
{
    for (TPicPanel *item : m_items) {
        if (item->Kind() == kind)
            return item;
    }
    return nullptr;
}

void TPicPanelBig::ClearAttachments()
{
    for (TPicPanel *item : m_items)
        delete item;
    m_items.clear();
}

void TPicPanelBig::layoutItems()
{
    int left = kItemGap;
    for (TPicPanel *item : m_items) {
        item->move(left, item->y());
        // The next left edge is one gap past this item's last pixel. With 35-pixel items and
        // 10-pixel gaps, items start at x 10 and 55.
        left = item->geometry().right() + 1 + kItemGap;
    }
    m_bg->setGeometry(rect());
}

void TPicPanelBig::removeByKey(const QString &key)
{
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
        if ((*it)->CloseButton()->property("Key").toString() == key) {
            delete *it;
            m_items.erase(it);
            // Keys are unique per item, so only the first match matters. Breaking out also stops
            // the loop from using the iterator that erase invalidated.
            break;
        }
    }
    layoutItems();
    if (m_items.empty())
        setVisible(false);
    // The notice fires even when no item matched the key.
    if (NoticeDelEvent)
        NoticeDelEvent(this);
}
