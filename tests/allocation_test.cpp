// Between Execute's check and its first write nothing is allocated: the check
// stands right before the write, and no page fault or allocator lock widens
// the moment in which a game's save could slip in unseen.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/messages.h"
#include "engine/save_engine.h"
#include "fixture/save_fixture.h"
#include "tests/form_test.h"

namespace {

std::atomic<long> Allocations{0};

}  // namespace

void* operator new(std::size_t bytes) {
    ++Allocations;
    if (void* memory = std::malloc(bytes == 0 ? 1 : bytes)) return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void* operator new[](std::size_t bytes) {
    return operator new(bytes);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace {

using ExecuteAllocations = testing_support::FormTest;

TEST_F(ExecuteAllocations, NoneBetweenTheCheckAndTheFirstWrite) {
    const std::string save = dir.File("ヌビラカSA.QXD");
    // Larger than the image, so that the whole-file buffers are not the image's.
    fixture::SaveFixture file = fixture::SaveFixture::Standard();
    file.Bytes().resize(300000, 0xE5);
    file.WriteTo(save);

    long atCheck = -1;
    long atWrite = -1;
    engine::InstallWriteProbe([&](engine::WriteMoment moment) {
        (moment == engine::WriteMoment::CheckStarts ? atCheck : atWrite) = Allocations;
    });
    // The first Execute after a Select as well as a later one.
    for (int execute = 0; execute < 2; ++execute) {
        SCOPED_TRACE(execute);
        if (execute == 0) form.Select(save);
        form.Commands().Button2Click();
        recorder.Clear();
        atCheck = atWrite = -1;
        form.Commands().Button3Click();
        ASSERT_EQ(recorder.FirstLines().back(), engine::messages::EditDone);
        ASSERT_GE(atCheck, 0);
        EXPECT_EQ(atWrite, atCheck);
    }
}

}  // namespace
