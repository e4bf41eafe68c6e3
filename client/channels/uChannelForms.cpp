#include "uChannelForms.h"

#include "uKwoLabel.h"

using namespace Qt::StringLiterals;

namespace velmor {

TKwoLabel *NewChannelButton(QWidget *parent, const QString &text, const QRect &geometry)
{
    auto *button = new TKwoLabel(text, parent);
    button->setAlignment(Qt::AlignCenter);
    button->setStyleSheet(u"QLabel { background: rgb(77, 200, 238); color: white; border-radius: 3px }"
                          "QLabel:disabled { background: rgb(200, 200, 200) }"_s);
    button->setCursor(Qt::PointingHandCursor);
    button->setGeometry(geometry);
    return button;
}

} // namespace velmor
