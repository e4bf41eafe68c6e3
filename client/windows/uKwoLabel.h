#pragma once
// A caption that acts when clicked ("注册", the captions beside the check marks).

#include <QLabel>

#include <functional>

namespace velmor {

class TKwoLabel : public QLabel
{
    Q_OBJECT
public:
    // Plain text always: labels show names and texts of other users, which must never be
    // read as markup.
    explicit TKwoLabel(QWidget *parent = nullptr);
    TKwoLabel(const QString &text, QWidget *parent = nullptr);

    std::function<void()> OnClick;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

} // namespace velmor
