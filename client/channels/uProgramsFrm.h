#pragma once
// The programme window: the schedule of the live stream day by day, fetched once per run and
// drawn as one tall panel, with the item on air marked.

#include "ClientContext.h"
#include "uKwoBaseFrm.h"

class QLabel;

namespace velmor {

class TImage;
class TKwoScrollBox;
class TProgreamPanel;
class TGetChannelProgramResponse;

class TfrmPrograms : public TfrmKwoBase
{
    Q_OBJECT
    Q_PROPERTY(int SlideDirection MEMBER SlideDirection)
public:
    static constexpr int kAttempts = 3;
    static constexpr int kSlideMs = 100;
    inline static const QString kNoSchedule = QStringLiteral(u"对不起，暂无节目单数据！");

    explicit TfrmPrograms(const TClientContext &context);

    // Fetches and draws the schedule (run by showing while nothing was drawn).
    void LoadPrograms();
    bool Loaded() const { return m_loaded; }
    TProgreamPanel *Panel() const { return m_panel; }

    int SlideDirection = -1;
    TImage *imgBack = nullptr;
    TImage *imgMin = nullptr;
    TImage *imgClose = nullptr;
    QLabel *lblExistUser = nullptr;
    TKwoScrollBox *KwoScrollBox1 = nullptr;
    QLabel *lblProgramsNullHint = nullptr;
    QLabel *pnlProgramsLoad = nullptr;

Q_SIGNALS:
    void ProgramsAnswered(const QString &status);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void setupUi();
    void programsAnswered(TGetChannelProgramResponse &response);

    const TClientContext m_context;
    TProgreamPanel *m_panel = nullptr;
    bool m_loaded = false;
    bool m_loading = false;
};

} // namespace velmor
