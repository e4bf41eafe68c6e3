/*
 * Builds the outcome hint: a white, bordered panel with a picture and a grey label, widened to fit
 * its text. The constructor starts the single-shot timer at once, and showHint fades the window
 * in. When the timer fires, tmr1Timer replaces the fade-in with a fade-out whose end closes the
 * window, which WA_DeleteOnClose then frees. ShowErrorHint creates, fills, centres and shows one
 * hint per call.
 */
#include "uErrorHintFrm.h"

#include "VelmorFonts.h"
#include "uKwoPublicPicture.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPropertyAnimation>

namespace velmor {

namespace {

constexpr int kBodyWidth = 173;
constexpr int kBodyHeight = 64;
constexpr int kTextLeft = 71;
constexpr int kTextTop = 24;
constexpr int kTextRightMargin = 14;
const QColor kTextColour(128, 128, 128);
const QColor kBorderColour(214, 221, 230);

QString designText() { return QStringLiteral(u"恭喜，执行成功"); }

} // namespace

TfrmErrorHint::TfrmErrorHint()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmErrorHint"));
    setWindowTitle(QStringLiteral("frmErrorHint"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The hint appears without taking the focus from the window the user is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFont(VelmorBaseFont());

    pnl1 = new QWidget(this);
    pnl1->setObjectName(QStringLiteral("pnl1"));
    pnl1->setGeometry(0, 0, kBodyWidth, kBodyHeight);
    pnl1->setAutoFillBackground(true);
    QPalette body = pnl1->palette();
    body.setColor(QPalette::Window, Qt::white);
    pnl1->setPalette(body);
    pnl1->setStyleSheet(QStringLiteral("#pnl1 { background: white; border: 1px solid %1; }")
                            .arg(kBorderColour.name()));

    img1 = new TImage(pnl1);
    img1->setObjectName(QStringLiteral("img1"));
    img1->setGeometry(14, -8, 40, 78);
    img1->setAutoSize(true);
    LoadResImage(*img1, QStringLiteral("bg_cw2"));

    lblShowText = new QLabel(designText(), pnl1);
    lblShowText->setObjectName(QStringLiteral("lblShowText"));
    lblShowText->move(kTextLeft, kTextTop);
    lblShowText->setAttribute(Qt::WA_TranslucentBackground);
    QPalette grey = lblShowText->palette();
    grey.setColor(QPalette::WindowText, kTextColour);
    lblShowText->setPalette(grey);
    fitToContent();

    tmr1.setSingleShot(true);
    tmr1.setInterval(kShowMs);
    connect(&tmr1, &QTimer::timeout, this, &TfrmErrorHint::tmr1Timer);
    // The display time counts from construction, not from showHint, so the fade-out begins kShowMs
    // after the hint is created.
    tmr1.start();
}

TfrmErrorHint::~TfrmErrorHint() = default;

void TfrmErrorHint::setOutcome(int kind, const QString &text)
{
    if (kind == 0 || kind == 1) {
        LoadResImage(*img1, kind == 0 ? QStringLiteral("bg_cw2") : QStringLiteral("bg_cw1"));
        lblShowText->setText(QString::fromUtf16(kind == 0 ? kHintSuccessText : kHintFailureText));
    }
    // A given text replaces the kind's text but leaves the kind's picture in place.
    if (!text.isEmpty())
        lblShowText->setText(text);
    fitToContent();
}

QString TfrmErrorHint::text() const { return lblShowText->text(); }

void TfrmErrorHint::fitToContent()
{
    lblShowText->adjustSize();
    // For example, a label 120 wide needs 71 + 120 + 14 = 205, which is wider than the 173 design
    // width.
    const int width = std::max(kBodyWidth, kTextLeft + lblShowText->width() + kTextRightMargin);
    pnl1->resize(width, kBodyHeight);
    setFixedSize(width, kBodyHeight);
}

void TfrmErrorHint::showHint()
{
    setWindowOpacity(0.0);
    show();
    auto *fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setDuration(kFadeMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    // m_fade is a QPointer, so it reads as null once the animation has deleted itself on stopping.
    m_fade = fade;
}

void TfrmErrorHint::tmr1Timer()
{
    // Stopping the fade-in deletes it, and the fade-out starts from whatever opacity the fade-in
    // reached.
    if (m_fade)
        m_fade->stop();
    auto *fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setDuration(kFadeMs);
    fade->setStartValue(windowOpacity());
    fade->setEndValue(0.0);
    connect(fade, &QPropertyAnimation::finished, this, &QWidget::close);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    m_fade = fade;
}

TfrmErrorHint *ShowErrorHint(int left, int top, int right, int bottom, int kind, const QString &text)
{
    auto *hint = new TfrmErrorHint();
    hint->setOutcome(kind, text);
    // Integer division toward zero, as the placement was designed.
    hint->move(left + ((right - left) - hint->width()) / 2, top + ((bottom - top) - hint->height()) / 2);
    hint->showHint();
    return hint;
}

// Right and bottom are passed as left + width and top + height, one past QRect's right() and
// bottom(). A null window gives an empty rectangle at 0,0, so a 205-wide hint lands at x = -205 /
// 2 = -102.
TfrmErrorHint *ShowErrorHint(const QWidget *window, int kind, const QString &text)
{
    const QRect r = window ? window->geometry() : QRect();
    return ShowErrorHint(r.left(), r.top(), r.left() + r.width(), r.top() + r.height(), kind, text);
}

} // namespace velmor
