#include "KwoImageNew.h"

namespace velmor {

TKwoImageNew::TKwoImageNew(QWidget *parent)
    : TKwoImageButton(parent, /*pollOnlyWithMoveRes=*/true, /*stopOnlyWithDownRes=*/true)
{
}

} // namespace velmor
