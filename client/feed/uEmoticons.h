#pragma once
// The 60 emoticons and the picker: a grid of still pictures whose cell under the pointer
// shows its animated picture; a click hands the entry to whoever opened the picker.

#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace velmor {
class TDataModule1;
class TImage;
}

// Entries are numbered 1 to kFaceCount.
inline constexpr int kFaceCount = 60;

// The code text of entry n ("[开心]"), empty outside 1..kFaceCount.
QString FaceCode(int n);
// "face_" + n: + "_0" is the still picture, + "_1" the animated one.
QString FaceName(int n);
// The entry whose code text this is, 0 for none.
int FaceByCode(const QString &code);

class TExpression
{
public:
    int ID = 0;
    velmor::TImage *Picture = nullptr;  // owned by the panel as its child
    QString Name;
    QString Code;
};

using TExpressionSelectEvent = std::function<void(QObject *Sender, const TExpression &Expression)>;

class TExpressionPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSmallFace = 20;
    static constexpr int kLargeFace = 22;  // entries from 30 on
    static constexpr int kHotLift = 2;

    explicit TExpressionPanel(QWidget *parent = nullptr);
    ~TExpressionPanel() override;

    int RowNum() const { return m_rowNum; }
    int ColNum() const { return m_colNum; }
    int RowSpace() const { return m_rowSpace; }
    int ColSpace() const { return m_colSpace; }
    // Values of 0 or less are ignored.
    void setRowNum(int value);
    void setColNum(int value);
    void setRowSpace(int value);
    void setColSpace(int value);

    TExpressionSelectEvent OnExpressionSelect;

    void AddExpression(const QString &name, const QString &code, int id);
    int ExpressionCount() const { return int(m_expressions.size()); }
    const TExpression &Expression(int index) const { return *m_expressions.at(index); }
    int HotIndex() const { return m_hotIndex; }
    // The grid as drawn (lines and the hot cell's frame).
    const QImage &GridPicture() const { return m_grid; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setGridNumber(int &number, int value);
    void layOut();
    void drawGrid();
    void hotTrack(const QPoint &point);
    void frameCell(int index, const QColor &colour);
    void showFace(int index, bool hot);
    void select(int index);
    int entryOfTag(int tag) const;

    int m_rowNum = 8;
    int m_colNum = 14;
    int m_rowSpace = 32;
    int m_colSpace = 32;
    int m_hotIndex = -1;
    QImage m_grid;
    QList<std::shared_ptr<TExpression>> m_expressions;
};

// The picker window; one per process.
class TfrmExpression : public QWidget
{
    Q_OBJECT
public:
    TfrmExpression();
    ~TfrmExpression() override;

    TExpressionPanel *Panel() const { return m_panel; }
    TExpressionSelectEvent ExprSelectedEvent;

    // Shows the picker with its top-left corner at `topLeft` (screen coordinates), on the
    // boss-key window list of `bossKeys` until it closes.
    void ShowAt(const QPoint &topLeft, velmor::TDataModule1 &bossKeys);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void FillExpressions();

    TExpressionPanel *m_panel;
    QPointer<velmor::TDataModule1> m_bossKeys;
};

TfrmExpression &frmExpression();
