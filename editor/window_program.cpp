#include "editor/window_program.h"

namespace editor {

void ShowException(const std::exception& error) {
    engine::ShowMessage(error.what(), engine::MessageIcon::Error);
}

int RunProgram(const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& error) {
        ShowException(error);
    }
    return 0;
}

}  // namespace editor
