#include "app/slicing_controls.h"

void onSliceTapped(const SliceControls&) {}
