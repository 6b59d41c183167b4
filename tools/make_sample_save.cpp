// Writes a synthetic save file for trying the editor: ヌビラカSA.QXD in the
// folder given (the current one by default). Made from scratch, not from the game.
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

#include "engine/save_file.h"
#include "fixture/save_fixture.h"

namespace {

int WriteSample(const std::filesystem::path& folder) {
    try {
        const std::string path =
            engine::Utf8FromPath(folder / engine::PathFromUtf8("ヌビラカSA.QXD"));
        fixture::SaveFixture::Sample().WriteTo(path);
        std::cout << path << '\n';
        return 0;
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
}

}  // namespace

#ifdef _WIN32
// The wide entry point: a narrow argv would lose what the code page cannot hold.
int wmain(int argc, wchar_t* argv[]) {
    return WriteSample(argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::path(L"."));
}
#else
int main(int argc, char* argv[]) {
    return WriteSample(engine::PathFromUtf8(argc > 1 ? argv[1] : "."));
}
#endif
