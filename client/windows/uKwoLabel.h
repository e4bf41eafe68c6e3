#pragma once
// A caption that acts when clicked ("注册", the captions beside the check marks).

#include <QLabel>

#include <functional>

namespace velmor {

class TKwoLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

    std::function<void()> OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

} // namespace velmor
