// The Designer form Unit1.ui as AUTOUIC generates it, for the window and for
// the start-up floor that shows the same widgets.
#pragma once

// The generated form names its widget parameter after the form object.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#endif
#include "ui_Unit1.h"
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
