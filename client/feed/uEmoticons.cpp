/*
 * Holds the emoticon code table and builds the picker. Entry n maps to kFaceCodes[n-1] and to
 * picture names made from FaceName(n). TExpressionPanel lays its entries out row by row over a
 * grid image that it paints itself. Mouse moves over the panel or over any picture go through
 * hotTrack, which moves the hot frame and swaps the still picture for the animated one; a click
 * goes through select to OnExpressionSelect. TfrmExpression is a popup that fills its panel with
 * every entry and closes on a selection or when it loses activation. It is on the boss-key list
 * only while it is shown.
 */
#include "uEmoticons.h"

#include "uKwoPublicPicture.h"
#include "uPublicData.h"

#include <QCloseEvent>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

using namespace Qt::StringLiterals;
using velmor::TImage;

namespace {

// Index n-1 holds the code of entry n; because the array has kFaceCount slots, every entry has a
// code.
constexpr const char16_t *kFaceCodes[kFaceCount] = {
    u"[开心]", u"[害羞]", u"[惊恐]", u"[流泪]", u"[难受]", u"[呕吐]", u"[亲亲]", u"[色]",
    u"[魔鬼]", u"[苦笑]", u"[流汗]", u"[白眼]", u"[闭嘴]", u"[大哥]", u"[大笑]", u"[得意]",
    u"[发疯]", u"[恶心]", u"[坏笑]", u"[可爱]", u"[感冒]", u"[示爱]", u"[同意]", u"[小偷]",
    u"[疑问]", u"[叹气]", u"[无语]", u"[抓狂]", u"[睡觉]", u"[生气]", u"[饥饿]", u"[囧]",
    u"[压力]", u"[NO]", u"[勾引]", u"[强]", u"[玫瑰]", u"[钱]", u"[爱心]", u"[萌]",
    u"[时钟]", u"[手机]", u"[太阳]", u"[下雨]", u"[雨伞]", u"[闪电]", u"[冰雹]", u"[龙卷风]",
    u"[多云]", u"[灯泡]", u"[互粉]", u"[给力]", u"[打针]", u"[风扇]", u"[泡泡]", u"[威武]",
    u"[囍]", u"[圣诞老人]", u"[圣诞树]", u"[汽车]",
};

const QColor kGridColour(204, 227, 226);
const QColor kHotColour(76, 160, 217);
constexpr int kLargeFaceFrom = 30;
constexpr int kPickerRows = 5;
constexpr int kPickerCols = 14;
constexpr int kPickerSpace = 28;

} // namespace

QString FaceCode(int n)
{
    return n >= 1 && n <= kFaceCount ? QString::fromUtf16(kFaceCodes[n - 1]) : QString();
}

QString FaceName(int n)
{
    return u"face_"_s + QString::number(n);
}

// Compares against each code in turn, so a lookup costs up to kFaceCount string comparisons.
int FaceByCode(const QString &code)
{
    for (int n = 1; n <= kFaceCount; ++n) {
        if (code == QString::fromUtf16(kFaceCodes[n - 1]))
            return n;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------

TExpressionPanel::TExpressionPanel(QWidget *parent)
    : QWidget(parent)
{
    // Tracking delivers moves with no button held, which hotTrack needs in order to follow the
    // pointer.
    setMouseTracking(true);
    // The grid image covers the whole widget, so Qt need not clear the background before painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
    layOut();
}

TExpressionPanel::~TExpressionPanel() = default;

void TExpressionPanel::setRowNum(int value)
{
    setGridNumber(m_rowNum, value);
}

void TExpressionPanel::setColNum(int value)
{
    setGridNumber(m_colNum, value);
}

void TExpressionPanel::setRowSpace(int value)
{
    setGridNumber(m_rowSpace, value);
}

void TExpressionPanel::setColSpace(int value)
{
    setGridNumber(m_colSpace, value);
}

void TExpressionPanel::setGridNumber(int &number, int value)
{
    // Sizes and counts must stay positive, because layOut, frameCell and hotTrack divide by them.
    if (value <= 0)
        return;
    number = value;
    layOut();
}

void TExpressionPanel::layOut()
{
    // The extra pixel keeps the closing grid line inside the widget: 14 columns of 28 give a width
    // of 393, with the last line at x 392.
    resize(m_colNum * m_colSpace + 1, m_rowNum * m_rowSpace + 1);
    // drawGrid starts a fresh image, so any hot frame is lost and the hot cell must be forgotten
    // too.
    m_hotIndex = -1;
    drawGrid();
    for (int i = 0; i < m_expressions.size(); ++i) {
        TImage *picture = m_expressions[i]->Picture;
        // Each picture is centred in its cell, with entry i at column i % cols and row i / cols.
        // For example, with 14 columns of 28 pixels, i = 15 falls in column 1, row 1, and a
        // 20-wide picture gets x = 28 + 4 = 32.
        picture->move((i % m_colNum) * m_colSpace + (m_colSpace - picture->width()) / 2,
                      (i / m_colNum) * m_rowSpace + (m_rowSpace - picture->height()) / 2);
    }
}

void TExpressionPanel::drawGrid()
{
    m_grid = QImage(size(), QImage::Format_RGB32);
    m_grid.fill(Qt::white);
    QPainter painter(&m_grid);
    painter.setPen(kGridColour);
    // Using <= draws cols + 1 lines, so the right edge is closed; rows are handled the same way
    // for the bottom edge.
    for (int i = 0; i <= m_colNum; ++i)
        painter.drawLine(i * m_colSpace, 0, i * m_colSpace, height());
    for (int j = 0; j <= m_rowNum; ++j)
        painter.drawLine(0, j * m_rowSpace, width(), j * m_rowSpace);
    update();
}

void TExpressionPanel::AddExpression(const QString &name, const QString &code, int id)
{
    auto expression = std::make_shared<TExpression>();
    expression->ID = id;
    expression->Name = name;
    expression->Code = code;
    auto *picture = new TImage(this);
    const int side = id >= kLargeFaceFrom ? kLargeFace : kSmallFace;
    picture->resize(side, side);
    picture->setStretch(true);
    picture->setHint(code);
    picture->setShowHint(true);
    picture->setTag(id);
    picture->setMouseTracking(true);
    velmor::LoadResImage(*picture, name + u"_0"_s);
    velmor::ShrinkPictureToClient(*picture);
    // Moves over a picture reach the picture rather than the panel, so they are mapped into panel
    // coordinates and fed to the same hotTrack.
    picture->OnMouseMove = [this](TImage *sender, QMouseEvent *event) {
        hotTrack(sender->mapTo(this, event->position().toPoint()));
    };
    // The tag holds the entry id, and entryOfTag turns it back into the list index that select
    // expects.
    picture->OnClick = [this](TImage *sender) { select(entryOfTag(sender->Tag())); };
    expression->Picture = picture;
    m_expressions.append(expression);
    layOut();
}

int TExpressionPanel::entryOfTag(int tag) const
{
    for (int i = 0; i < m_expressions.size(); ++i) {
        if (m_expressions[i]->ID == tag)
            return i;
    }
    return -1;
}

void TExpressionPanel::frameCell(int index, const QColor &colour)
{
    // The frame is drawn straight into m_grid, so it stays until it is overdrawn in the grid
    // colour or the grid is rebuilt.
    const int col = index % m_colNum;
    const int row = index / m_colNum;
    QPainter painter(&m_grid);
    painter.setPen(colour);
    painter.drawRect(col * m_colSpace, row * m_rowSpace, m_colSpace, m_rowSpace);
    update();
}

void TExpressionPanel::showFace(int index, bool hot)
{
    TImage *picture = m_expressions[index]->Picture;
    velmor::LoadResImage(*picture, m_expressions[index]->Name + (hot ? u"_1"_s : u"_0"_s));
    if (!hot)
        velmor::ShrinkPictureToClient(*picture);
    // The hot picture is lifted kHotLift pixels and dropped back when it cools, so hot and cold
    // calls for a cell must alternate; hotTrack keeps that order.
    picture->move(picture->x(), picture->y() + (hot ? -kHotLift : kHotLift));
}

void TExpressionPanel::hotTrack(const QPoint &point)
{
    // For example, with 28-pixel cells and 14 columns, the point (60,35) gives cell 2 + 1*14 = 16.
    const int cell = point.x() / m_colSpace + (point.y() / m_rowSpace) * m_colNum;
    if (cell == m_hotIndex)
        return;
    if (m_hotIndex >= 0 && m_hotIndex < m_expressions.size()) {
        frameCell(m_hotIndex, kGridColour);
        showFace(m_hotIndex, false);
    }
    m_hotIndex = cell;
    // Cells past the last entry leave no hot cell: 60 entries fill 4 rows and 4 cells of the 5x14
    // grid.
    if (cell < 0 || cell >= m_expressions.size()) {
        m_hotIndex = -1;
        return;
    }
    frameCell(cell, kHotColour);
    showFace(cell, true);
}

void TExpressionPanel::select(int index)
{
    if (index >= 0 && index < m_expressions.size() && OnExpressionSelect)
        OnExpressionSelect(this, *m_expressions[index]);
}

void TExpressionPanel::paintEvent(QPaintEvent *)
{
    QPainter(this).drawImage(0, 0, m_grid);
}

void TExpressionPanel::mouseMoveEvent(QMouseEvent *event)
{
    hotTrack(event->position().toPoint());
}

void TExpressionPanel::mouseReleaseEvent(QMouseEvent *event)
{
    // The release selects the last cell the pointer lit, but only if it happens inside the panel.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        select(m_hotIndex);
}

// ---------------------------------------------------------------------------------------

TfrmExpression::TfrmExpression()
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint)
    , m_panel(new TExpressionPanel(this))
{
    setWindowTitle(u"表情"_s);
    m_panel->setRowNum(kPickerRows);
    m_panel->setColNum(kPickerCols);
    m_panel->setRowSpace(kPickerSpace);
    m_panel->setColSpace(kPickerSpace);
    FillExpressions();
    // With the picker settings, the window is sized to 14*28+1 by 5*28+1, which is 393 by 141.
    setFixedSize(m_panel->size());
    m_panel->OnExpressionSelect = [this](QObject *, const TExpression &expression) {
        // Close first: the receiver may open another window.
        const TExpressionSelectEvent handler = ExprSelectedEvent;
        close();
        if (handler)
            handler(this, expression);
    };
}

TfrmExpression::~TfrmExpression() = default;

void TfrmExpression::FillExpressions()
{
    // Entries are added in id order, so panel index i holds entry i+1.
    for (int n = 1; n <= kFaceCount; ++n)
        m_panel->AddExpression(FaceName(n), FaceCode(n), n);
}

void TfrmExpression::ShowAt(const QPoint &topLeft, velmor::TDataModule1 &bossKeys)
{
    // Held as a QPointer, so if the module is destroyed, showEvent and closeEvent simply skip the
    // list.
    m_bossKeys = &bossKeys;
    move(topLeft);
    show();
    raise();
    activateWindow();
}

void TfrmExpression::showEvent(QShowEvent *event)
{
    if (m_bossKeys)
        m_bossKeys->AddBossKeyWindow(this);
    QWidget::showEvent(event);
}

void TfrmExpression::closeEvent(QCloseEvent *event)
{
    if (m_bossKeys)
        m_bossKeys->RemoveBossKeyWindow(this);
    QWidget::closeEvent(event);
}

// A click anywhere else takes the activation away and dismisses the picker.
void TfrmExpression::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible())
        close();
    QWidget::changeEvent(event);
}

TfrmExpression &frmExpression()
{
    static TfrmExpression *window = new TfrmExpression;  // lives to the end of the program
    return *window;
}
