// A game that keeps saving: rewrite_save PATH in-place|reopen|truncate|rename
// [PAUSE [CHUNKS CHUNK_PAUSE]] writes SaveFixture::Stamped saves of
// generation 1, 2, 3 and on to PATH, each whole in one write (or in CHUNKS
// writes CHUNK_PAUSE milliseconds apart), until its standard input ends,
// waiting PAUSE milliseconds (none unless given) after each. "in-place"
// writes over the file as it stands, open all along; "reopen" opens it by
// its name for each save and writes over it; "truncate" opens it emptied
// for each save, as a game does that writes its save anew; "rename" writes
// each to a new file beside it and renames that over PATH. Writes "writing"
// once the first save is written. "once" writes "opening" before it opens
// PATH, then the save of generation 1 over the file as it stands, closes it
// and waits for its input to end. At the end it tells on its standard error
// how many saves failed to open. Exit status 1 when it cannot open PATH at
// first, 2 for wrong arguments.
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#endif

#include <algorithm>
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
bool WriteAt(Native file, const std::uint8_t* bytes, std::size_t count, std::size_t offset) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    DWORD written = 0;
    return WriteFile(file, bytes, static_cast<DWORD>(count), &written, &at) != 0 &&
           written == count;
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
bool WriteAt(Native file, const std::uint8_t* bytes, std::size_t count, std::size_t offset) {
    return ::pwrite(file, bytes, count, static_cast<off_t>(offset)) == static_cast<ssize_t>(count);
}
void Close(Native file) {
    ::close(file);
}
bool InputEnded() {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    return ::poll(&input, 1, 0) != 0;  // the tests never write to it: only its end is news
}
#endif

// One save, in `chunks` writes `chunkPause` apart.
void WriteSave(Native file, const std::vector<std::uint8_t>& bytes, int chunks,
               std::chrono::milliseconds chunkPause) {
    const std::size_t chunk =
        (bytes.size() + static_cast<std::size_t>(chunks) - 1) / static_cast<std::size_t>(chunks);
    for (std::size_t at = 0; at < bytes.size(); at += chunk) {
        if (at > 0) std::this_thread::sleep_for(chunkPause);
        WriteAt(file, bytes.data() + at, std::min(chunk, bytes.size() - at), at);
    }
}

void Say(const char* line) {
    std::fputs(line, stdout);
    std::fflush(stdout);
}

// One save, from an open that another program may hold back.
int SaveOnce(const std::filesystem::path& path) {
    Say("opening\n");
    const Native file = Open(path, false);
    if (file == NotOpen) return 1;
    WriteSave(file, fixture::SaveFixture::Stamped(1).Bytes(), 1, std::chrono::milliseconds{0});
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

int Run(const std::filesystem::path& path, const std::string& mode, std::chrono::milliseconds pause,
        int chunks, std::chrono::milliseconds chunkPause) {
    if (mode == "once") return SaveOnce(path);
    if (mode == "rename") return SaveByRenaming(path, pause);
    if ((mode != "in-place" && mode != "reopen" && mode != "truncate") || chunks < 1) return 2;
    const bool emptied = mode == "truncate";
    const bool each = mode != "in-place";
    Native file = Open(path, emptied);
    if (file == NotOpen) return 1;
    std::uint32_t failed = 0;
    std::uint32_t generation = 1;
    for (; !InputEnded(); ++generation) {
        if (each && generation > 1) file = Open(path, emptied);
        if (file != NotOpen) {
            WriteSave(file, fixture::SaveFixture::Stamped(generation).Bytes(), chunks, chunkPause);
            if (each) Close(file);
            if (generation == 1) Say("writing\n");
        } else {
            ++failed;  // held for a moment without sharing: this save is lost
        }
        std::this_thread::sleep_for(pause);
    }
    if (!each) Close(file);
    // Not a result: how often the editor's opens cost the game a save.
    std::fprintf(stderr, "rewrite_save: %u of %u saves failed to open\n", failed, generation - 1);
    return 0;
}

}  // namespace

#ifdef _WIN32
int wmain(int argc, wchar_t* argv[]) {
    if (argc != 3 && argc != 4 && argc != 6) return 2;
    const auto number = [&](int at) { return argc > at ? std::wcstol(argv[at], nullptr, 10) : 0; };
    return Run(argv[1], std::filesystem::path(argv[2]).string(),
               std::chrono::milliseconds(number(3)), argc == 6 ? int(number(4)) : 1,
               std::chrono::milliseconds(number(5)));
}
#else
int main(int argc, char* argv[]) {
    if (argc != 3 && argc != 4 && argc != 6) return 2;
    const auto number = [&](int at) { return argc > at ? std::strtol(argv[at], nullptr, 10) : 0; };
    return Run(argv[1], argv[2], std::chrono::milliseconds(number(3)),
               argc == 6 ? int(number(4)) : 1, std::chrono::milliseconds(number(5)));
}
#endif
