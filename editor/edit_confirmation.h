// The text of Execute's confirmation: the question, then every value that
// will be written. Both windows show this text as it is.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/save_engine.h"

namespace editor {

// `pattern` with each "{}" replaced by the next of `pieces`.
std::string Filled(std::string_view pattern, const std::vector<std::string>& pieces);

// The question, and under it one line for each value that will be written:
// each ticked one of `request`, and any other whose bytes will stand changed
// in the file. A line gives the tick box's text (with how many entries a
// write to every card or every general sets), the value as last seen, and the
// value as it will stand once the whole write is done, so that where damaged
// blocks overlap it shows what a later block leaves. Built once the request
// was applied to the buffers.
std::string ConfirmationText(const engine::EditRequest& request);

}  // namespace editor
