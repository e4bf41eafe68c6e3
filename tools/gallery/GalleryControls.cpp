// The controls section; filled in once the control library is part of the build.

#include "Gallery.h"

namespace velmor::gallery {

bool controlsAvailable() { return false; }

void addControls(FlowPanel *) {}

} // namespace velmor::gallery
