// Shows the engine's messages as application-modal Qt message boxes, so that
// nothing else in the program runs until a box is answered.
#pragma once

#include "engine/message_box.h"

engine::MessageAnswer PresentMessageBox(const engine::Message& message);
