// A game that keeps saving: rewrite_save PATH in-place|truncate|rename [PAUSE]
// writes SaveFixture::Stamped saves of generation 1, 2, 3 and on to PATH,
// each whole in one write, until its standard input ends, waiting PAUSE
// milliseconds (none unless given) after each. "in-place" writes over the
// file as it stands; "truncate" opens it emptied for each save, as a game
// does that writes its save anew; "rename" writes each to a new file beside
// it and renames that over PATH. Writes "writing" once the first save is
// written. "once" writes "opening" before it opens PATH, then the save of
// generation 1 over the file as it stands, closes it and waits for its input
// to end. At the end it tells on its standard error how many saves failed to
// open. Exit status 1 when it cannot open PATH at first, 2 for wrong
// arguments.
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "fixture/save_fixture.h"

namespace {

#ifdef _WIN32
using Native = HANDLE;
const Native NotOpen = INVALID_HANDLE_VALUE;

Native Open(const std::filesystem::path& path, bool emptied) {
    // Shared every way, as the game's own open is.
    return CreateFileW(path.c_str(), GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       emptied ? TRUNCATE_EXISTING : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}
bool WriteAtStart(Native file, const std::vector<std::uint8_t>& bytes) {
    OVERLAPPED at{};
    DWORD written = 0;
    return WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, &at) != 0 &&
           written == bytes.size();
}
void Close(Native file) {
    CloseHandle(file);
}
bool InputEnded() {
    DWORD available = 0;
    return !PeekNamedPipe(GetStdHandle(STD_INPUT_HANDLE), nullptr, 0, nullptr, &available, nullptr);
}
#else
using Native = int;
const Native NotOpen = -1;

Native Open(const std::filesystem::path& path, bool emptied) {
    return ::open(path.c_str(), O_WRONLY | O_CLOEXEC | (emptied ? O_TRUNC : 0));
}
bool WriteAtStart(Native file, const std::vector<std::uint8_t>& bytes) {
    return ::pwrite(file, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
}
void Close(Native file) {
    ::close(file);
}
bool InputEnded() {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    return ::poll(&input, 1, 0) != 0;  // the tests never write to it: only its end is news
}
#endif

void Say(const char* line) {
    std::fputs(line, stdout);
    std::fflush(stdout);
}

// One save, from an open that another program may hold back.
int SaveOnce(const std::filesystem::path& path) {
    Say("opening\n");
    const Native file = Open(path, false);
    if (file == NotOpen) return 1;
    WriteAtStart(file, fixture::SaveFixture::Stamped(1).Bytes());
    Close(file);
    while (!InputEnded())
        std::this_thread::sleep_for(std::chrono::milliseconds{1});
    return 0;
}

// Each save written whole to a new file beside PATH and renamed over it.
int SaveByRenaming(const std::filesystem::path& path, std::chrono::milliseconds pause) {
    std::filesystem::path temporary = path;
    temporary += ".new";
    std::uint32_t failed = 0;
    std::uint32_t generation = 1;
    for (; !InputEnded(); ++generation) {
        {
            const std::vector<std::uint8_t> bytes =
                fixture::SaveFixture::Stamped(generation).Bytes();
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
        }
        std::error_code error;
        std::filesystem::rename(temporary, path, error);
        if (error) ++failed;  // a handle without delete sharing held it
        if (generation == 1) Say("writing\n");
        std::this_thread::sleep_for(pause);
    }
    std::fprintf(stderr, "rewrite_save: %u of %u renames failed\n", failed, generation - 1);
    return 0;
}

int Run(const std::filesystem::path& path, const std::string& mode,
        std::chrono::milliseconds pause) {
    if (mode == "once") return SaveOnce(path);
    if (mode == "rename") return SaveByRenaming(path, pause);
    if (mode != "in-place" && mode != "truncate") return 2;
    const bool emptied = mode == "truncate";
    Native file = Open(path, emptied);
    if (file == NotOpen) return 1;
    std::uint32_t failed = 0;
    std::uint32_t generation = 1;
    for (; !InputEnded(); ++generation) {
        if (emptied && generation > 1) file = Open(path, true);
        if (file != NotOpen) {
            WriteAtStart(file, fixture::SaveFixture::Stamped(generation).Bytes());
            if (emptied) Close(file);
            if (generation == 1) Say("writing\n");
        } else {
            ++failed;  // held for a moment without sharing: this save is lost
        }
        std::this_thread::sleep_for(pause);
    }
    if (!emptied) Close(file);
    // Not a result: how often the editor's opens cost the game a save.
    std::fprintf(stderr, "rewrite_save: %u of %u saves failed to open\n", failed, generation - 1);
    return 0;
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t* argv[]) {
    if (argc != 3 && argc != 4) return 2;
    return Run(argv[1], std::filesystem::path(argv[2]).string(),
               std::chrono::milliseconds(argc == 4 ? std::wcstol(argv[3], nullptr, 10) : 0));
}
#else
int main(int argc, char* argv[]) {
    if (argc != 3 && argc != 4) return 2;
    return Run(argv[1], argv[2],
               std::chrono::milliseconds(argc == 4 ? std::strtol(argv[3], nullptr, 10) : 0));
}
#endif
