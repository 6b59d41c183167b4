// The temporaries being written, on POSIX: removed before the process ends by
// a signal it can catch.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>

#include "engine/save_file_names.h"

namespace engine {

namespace {

constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr std::size_t EndingSignalCount = std::size(EndingSignals);
struct sigaction Earlier[EndingSignalCount];

// Only async-signal-safe calls: the removals, then the signal again with the
// action it had before, which ends the process once this handler returns.
void OnEndingSignal(int signal) {
    const int saved = errno;
    RemoveListedTemporaries();
    for (std::size_t i = 0; i < EndingSignalCount; ++i) {
        if (EndingSignals[i] == signal) ::sigaction(signal, &Earlier[i], nullptr);
    }
    ::raise(signal);
    errno = saved;
}

}  // namespace

bool RemoveTemporaryNamed(const char* name) {
    return ::unlink(name) == 0 || errno == ENOENT;
}

void RemoveTemporariesOnEndingSignals() {
    static const bool installed = [] {
        for (std::size_t i = 0; i < EndingSignalCount; ++i) {
            if (::sigaction(EndingSignals[i], nullptr, &Earlier[i]) != 0) continue;
            // Ignored, as under nohup: it stays so.
            if ((Earlier[i].sa_flags & SA_SIGINFO) == 0 && Earlier[i].sa_handler == SIG_IGN) {
                continue;
            }
            struct sigaction removing {};
            removing.sa_handler = &OnEndingSignal;
            sigemptyset(&removing.sa_mask);
            ::sigaction(EndingSignals[i], &removing, nullptr);
        }
        return true;
    }();
    static_cast<void>(installed);
}

}  // namespace engine
