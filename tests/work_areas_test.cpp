#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/save_engine.h"
#include "tests/engine_test_support.h"

namespace {

// Hands out areas until the k-th request, and records every request and release.
struct CountingAllocator {
    static inline int failAt = 0;  // 1-based; 0 never fails
    static inline std::vector<std::size_t> requested;
    static inline std::vector<void*> handedOut;
    static inline std::vector<void*> released;

    static void* Allocate(std::size_t bytes) {
        requested.push_back(bytes);
        if (static_cast<int>(requested.size()) == failAt) return nullptr;
        void* area = std::malloc(bytes);
        handedOut.push_back(area);
        return area;
    }
    static void Release(void* area) {
        released.push_back(area);
        std::free(area);
    }
    static void Reset(int k) {
        failAt = k;
        requested.clear();
        handedOut.clear();
        released.clear();
    }
};

class WorkAreasTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        testing_support::ResetEngineState();
        CountingAllocator::Reset(GetParam());
        engine::InstallWorkAreaAllocator(
            {&CountingAllocator::Allocate, &CountingAllocator::Release});
    }
    void TearDown() override {
        engine::FreeWorkAreas();
        engine::InstallDefaultWorkAreaAllocator();
    }
};

const std::vector<std::size_t> AllocationOrder = {68, 720, 42, 42, 42, 262144};

TEST_P(WorkAreasTest, StopsAtTheFailingAreaAndReleasesExactlyWhatItHad) {
    const int failAt = GetParam();
    const bool allocated = engine::AllocateWorkAreas();
    EXPECT_EQ(allocated, failAt == 0);

    const std::size_t asked = failAt == 0 ? AllocationOrder.size() : std::size_t(failAt);
    EXPECT_EQ(CountingAllocator::requested,
              std::vector<std::size_t>(AllocationOrder.begin(),
                                       AllocationOrder.begin() + static_cast<long>(asked)));

    std::vector<void*> expectedRelease(CountingAllocator::handedOut.rbegin(),
                                       CountingAllocator::handedOut.rend());
    engine::FreeWorkAreas();
    EXPECT_EQ(CountingAllocator::released, expectedRelease);

    engine::FreeWorkAreas();  // a second release finds nothing left
    EXPECT_EQ(CountingAllocator::released, expectedRelease);
}

INSTANTIATE_TEST_SUITE_P(FailingArea, WorkAreasTest, ::testing::Values(0, 1, 2, 3, 4, 5, 6));

}  // namespace
