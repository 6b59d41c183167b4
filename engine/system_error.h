// A system call's failure as the system reported it, kept with the failure
// so that the player reads its cause: errno on POSIX, GetLastError on Windows.
#pragma once

#include <string>

namespace engine {

struct SystemError {
    int Code = 0;  // 0: no cause known
    bool operator==(const SystemError&) const = default;
};

#ifdef _WIN32
// ERROR_DIRECTORY_NOT_SUPPORTED, not in every SDK's headers: a folder stands
// where a file is to be written.
inline constexpr int FolderNotSupported = 336;
#endif

// What the calling thread's last failed call left: errno, or GetLastError.
SystemError LastSystemError();

// A result that keeps its failure's cause: true, or false with the error.
class FileResult {
public:
    FileResult(bool done, SystemError error = {})
        : done_(done), error_(done ? SystemError{} : error) {}
    static FileResult Failure(SystemError error) { return FileResult(false, error); }
    explicit operator bool() const { return done_; }
    SystemError Error() const { return error_; }

private:
    bool done_;
    SystemError error_;
};

// The cause in the player's words, in Japanese: the project's own words for
// the common causes, otherwise the system's (on Windows in the user's
// language); empty when no cause is known.
std::string CauseText(SystemError error);

// A message's text with its cause on a second line; the text alone without one.
std::string WithCause(const std::string& text, SystemError error);

}  // namespace engine
