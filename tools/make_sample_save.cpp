// Writes a synthetic save file for trying the editor: ヌビラカSA.QXD in the
// folder given (the current one by default). Made from scratch, not from the game.
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "engine/save_file.h"
#include "fixture/save_fixture.h"

namespace {

constexpr std::string_view Usage =
    "Usage: make-sample-save [FOLDER]\n"
    "Writes a synthetic save file, FOLDER/ヌビラカSA.QXD (the current folder by\n"
    "default), for trying the editor, and prints its path. It never replaces a\n"
    "file of that name: that could be a real save.\n";

bool AsksForHelp(std::string_view argument) {
    return argument == "--help" || argument == "-h";
}

// What the arguments ask for: the usage (exit 0), a wrong call (usage on the
// error stream, exit 2), or a folder to write to (nothing printed, -1).
int CheckArguments(int argc, std::string_view first) {
    if (argc > 2 || (argc == 2 && first.starts_with('-') && !AsksForHelp(first))) {
        std::cerr << Usage;
        return 2;
    }
    if (argc == 2 && AsksForHelp(first)) {
        std::cout << Usage;
        return 0;
    }
    return -1;
}

int WriteSample(const std::filesystem::path& folder) {
    try {
        const std::filesystem::path target = folder / engine::PathFromUtf8("ヌビラカSA.QXD");
        const std::string path = engine::Utf8FromPath(target);
        std::error_code ignored;
        if (std::filesystem::symlink_status(target, ignored).type() !=
            std::filesystem::file_type::not_found) {
            std::cerr << path << " already exists; it is left as it is.\n";
            return 1;
        }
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
    const std::filesystem::path folder = argc > 1 ? std::filesystem::path(argv[1]) : L".";
    if (const int status = CheckArguments(argc, argc > 1 ? engine::Utf8FromPath(folder) : "");
        status >= 0) {
        return status;
    }
    return WriteSample(folder);
}
#else
int main(int argc, char* argv[]) {
    if (const int status = CheckArguments(argc, argc > 1 ? argv[1] : ""); status >= 0) {
        return status;
    }
    return WriteSample(engine::PathFromUtf8(argc > 1 ? argv[1] : "."));
}
#endif
