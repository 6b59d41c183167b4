// A write paused halfway: write_paused PATH replaces PATH through a temporary
// and, with the temporary written but not yet flushed, writes "writing" and
// waits until its standard input ends; the write then fails. A test ends it
// by a signal meanwhile.
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "engine/save_file.h"
#include "fixture/call_faults.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    // As a program started from a terminal has them, whatever the tests' runner ignores.
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        std::signal(signal, SIG_DFL);
    fixture::CallFault pause(fixture::Call::Flush, 1, fixture::Fault::Fails);
    pause.Then([] {
        std::puts("writing");
        std::fflush(stdout);
        while (std::getchar() != EOF) {
        }
    });
    const std::vector<std::uint8_t> bytes(1000, 7);
    return engine::WriteFileReplacing(bytes.data(), bytes.size(), argv[1]) ? 0 : 1;
}
