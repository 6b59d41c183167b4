#include "tests/engine_test_support.h"

namespace testing_support {

// Wine run by root ignores read-only files: the test programs that need
// permissions to hold run under wine-run-unprivileged as a whole.
void RunUnprivileged(const std::vector<std::filesystem::path>&, const std::function<void()>& body) {
    body();
}

}  // namespace testing_support
