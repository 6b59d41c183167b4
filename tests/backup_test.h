// The fixture of the backup cases: a standard save file, the name of its
// backup beside it, and an older backup's bytes to tell the two apart.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fixture/save_fixture.h"
#include "tests/engine_test_support.h"

namespace testing_support {

class MakeBackupTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        fixture::SaveFixture::Standard().WriteTo(save);
    }

    // Longer than the save file, so a copy that only overwrites shows.
    static std::vector<std::uint8_t> OldBackup() { return std::vector<std::uint8_t>(5000, 0x55); }

    // What the scratch folder holds: a copy in progress would show here.
    std::vector<std::string> Entries() const { return FolderEntries(dir.Path()); }
    std::vector<HistoryCopy> History() const { return HistoryCopies(dir.Path(), "ヌビラカSA.QXD"); }
    // The history's copies' bytes alone, oldest first.
    std::vector<std::vector<std::uint8_t>> HistoryBytes() const {
        std::vector<std::vector<std::uint8_t>> bytes;
        for (const HistoryCopy& copy : History())
            bytes.push_back(copy.Bytes);
        return bytes;
    }
    // The standard save, told apart from the others by one byte before its blocks.
    static std::vector<std::uint8_t> Version(int number) {
        fixture::SaveFixture file = fixture::SaveFixture::Standard();
        file.Bytes()[0] = static_cast<std::uint8_t>(number);
        file.Bytes()[1] = static_cast<std::uint8_t>(number >> 8);
        return file.Bytes();
    }

    // One editor selecting its save over and over, the save changed before
    // each Select to the next version from `first`; how many of those Selects said their backup
    // failed.
    int SelectChangedSaveRepeatedly(const std::string& path, int times, int first = 0) {
        int failed = 0;
        for (int number = first; number < first + times; ++number) {
            fixture::WriteFileBytes(path, Version(number));
            recorder.Clear();
            if (!Select(path) || !recorder.Messages().empty()) ++failed;
        }
        return failed;
    }
    static constexpr int SelectsOfEachEditor = 60;

    const std::string save = dir.File("ヌビラカSA.QXD");
    const std::string backup = dir.File("ヌビラカSA.BAK");
    const std::string history = dir.File(HistoryFolderName);
};

}  // namespace testing_support
