#pragma once
// The compact view of the logged-in client: the programme on air, the player strip and a
// toolbar whose chat-room and channel buttons switch back to the full view.

#include "ClientContext.h"
#include "uKwoBaseFrm.h"

namespace velmor {

class TImage;
class TKwoNetImage;
class TPlayerStrip;
class TClientConfigOpt;

class TfrmMainSmall : public TfrmKwoBase
{
    Q_OBJECT
public:
    // The window works with the services of `context`.
    explicit TfrmMainSmall(const TClientContext &context);
    // As above with the program's global services; clientConfig defaults to the program's
    // record store.
    explicit TfrmMainSmall(TClientConfigOpt *clientConfig = nullptr);
    ~TfrmMainSmall() override;

    TImage *imgBack = nullptr;
    TImage *imgRectJiao = nullptr;
    QWidget *pnl2 = nullptr;
    TImage *imgMin = nullptr;
    TImage *imgClose = nullptr;
    TImage *img6 = nullptr;
    TPlayerStrip *Strip = nullptr;
    TKwoNetImage *imgMainPage = nullptr;
    TKwoNetImage *imgProgram = nullptr;
    TKwoNetImage *imgSendBlog = nullptr;
    TKwoNetImage *imgChannel = nullptr;
    TImage *imgMainPageNewMsg = nullptr;

    void imgMainPageClick();
    void imgChannelClick();
    void imgProgramClick();
    void imgMinClick();
    void imgCloseClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupUi();
    void attachButtons();

    const TClientContext m_context;
};

} // namespace velmor
