// A game that keeps saving: rewrite_save PATH in-place|reopen|truncate
// [PAUSE [CHUNKS CHUNK_PAUSE]] writes SaveFixture::Stamped saves of
// generation 1, 2, 3 and on to PATH, each whole in one write (or in CHUNKS
// writes CHUNK_PAUSE milliseconds apart), until its standard input ends,
// waiting PAUSE milliseconds (none unless given) after each. "in-place"
// writes over the file as it stands, open all along; "reopen" opens it by
// its name for each save and writes over it; "truncate" opens it emptied
// for each save, as a game does that writes its save anew. Writes "writing"
// once the first save is written. Exit status 1 when it cannot open PATH at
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

int Run(const std::filesystem::path& path, const std::string& mode, std::chrono::milliseconds pause,
        int chunks, std::chrono::milliseconds chunkPause) {
    if ((mode != "in-place" && mode != "reopen" && mode != "truncate") || chunks < 1) return 2;
    const bool emptied = mode == "truncate";
    const bool each = mode != "in-place";
    Native file = Open(path, emptied);
    if (file == NotOpen) return 1;
    for (std::uint32_t generation = 1; !InputEnded(); ++generation) {
        if (each && generation > 1) file = Open(path, emptied);
        if (file == NotOpen) continue;  // held for a moment without sharing: the next one
        WriteSave(file, fixture::SaveFixture::Stamped(generation).Bytes(), chunks, chunkPause);
        if (each) Close(file);
        if (generation == 1) {
            std::fputs("writing\n", stdout);
            std::fflush(stdout);
        }
        std::this_thread::sleep_for(pause);
    }
    if (!each) Close(file);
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
