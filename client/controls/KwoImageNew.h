#pragma once
// An image button without network loading: hover, pressed and normal pictures by name.

#include "uKwoImageButton.h"

namespace velmor {

class TKwoImageNew : public TKwoImageButton
{
    Q_OBJECT
public:
    explicit TKwoImageNew(QWidget *parent = nullptr);

    // For owners that switch the picture themselves and still want the leave notice.
    void StartLeaveCheck() { startLeavePoll(); }
};

} // namespace velmor
