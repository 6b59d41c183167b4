// Shared pieces of the engine tests: a scratch folder, a message recorder and
// a fresh engine state with its work areas for every test.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/message_box.h"
#include "engine/save_engine.h"
#include "fixture/save_fixture.h"

namespace testing_support {

std::string Utf8(const std::filesystem::path& path);

// The names in a folder, sorted, in UTF-8.
std::vector<std::string> FolderEntries(const std::filesystem::path& folder);

// Every file and folder under `folder`, as paths relative to it with '/'
// between the names, sorted, in UTF-8.
std::vector<std::string> FolderTree(const std::filesystem::path& folder);

// The history beside the save files in `folder`, as the player finds it: one
// folder per copy, named for when it was taken, holding the copy under the
// save's own name.
inline constexpr const char* HistoryFolderName = "ヌビラカ Editor バックアップ";
struct HistoryCopy {
    std::string Folder;  // the name of the copy's folder
    std::vector<std::uint8_t> Bytes;
};
// The copies of the save named `saveName`, in the order their folders' names sort.
std::vector<HistoryCopy> HistoryCopies(const std::filesystem::path& folder,
                                       const std::string& saveName);

// A write to `target` that fails at its flush, where a folder took the
// temporary's name while it was written: the temporary cannot be removed as
// a file, and what it held is moved to `aside`. The temporary's path.
std::filesystem::path FailWriteLeavingItsTemporary(const std::string& target,
                                                   const std::filesystem::path& aside);

// Takes every write permission away, as chmod a-w does; on Windows it sets
// the read-only mark, which a folder ignores.
void MakeReadOnly(const std::filesystem::path& path);

// Runs the body where file permissions hold, which for root they do not. On
// POSIX, as root: in a child that has become nobody, with the given paths
// handed to that user first. On Windows the whole test program runs so
// (wine-run-unprivileged), and the body just runs.
void RunUnprivileged(const std::vector<std::filesystem::path>& handOver,
                     const std::function<void()>& body);

// Sets when the file or folder at `path` (a link itself, not what it points
// to) last changed to `age` before now, with the platform's own call.
void SetModifiedAgo(const std::filesystem::path& path, std::chrono::minutes age);
// The same for everything under `folder`.
void SetTreeModifiedAgo(const std::filesystem::path& folder, std::chrono::minutes age);
// Past the editor's ten minutes for what a killed run left.
inline constexpr std::chrono::minutes LongAgo{11};

// A kind of link to a folder that this platform makes: symbolic links
// everywhere, junctions on Windows too. `Make` puts a link at `at` to the
// folder `target`, or says why this system cannot.
struct FolderLinkKind {
    std::string Name;
    std::function<std::string(const std::filesystem::path& target, const std::filesystem::path& at)>
        Make;
};
std::vector<FolderLinkKind> FolderLinkKinds();
// The kind's name as a test's name takes it.
std::string TestNameOf(const ::testing::TestParamInfo<FolderLinkKind>& kind);
inline void PrintTo(const FolderLinkKind& kind, std::ostream* out) {
    *out << kind.Name;
}

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string File(const std::string& utf8Name) const;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Records every message and answers questions as told.
class MessageRecorder {
public:
    explicit MessageRecorder(engine::MessageAnswer answer = engine::MessageAnswer::Ok);
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    void Answer(engine::MessageAnswer answer) { answer_ = answer; }
    const std::vector<engine::Message>& Messages() const { return messages_; }
    void Clear() { messages_.clear(); }
    // The first line of each message: a confirmation's question without the
    // list of values under it.
    std::vector<std::string> FirstLines() const;

private:
    engine::MessageAnswer answer_;
    std::vector<engine::Message> messages_;
};

void ExpectOnlyMessage(const MessageRecorder& recorder, const std::string& text,
                       engine::MessageIcon icon);

void ResetEngineState();

// A probe for engine::InstallWriteProbe that runs `body` right before the first write.
inline std::function<void(engine::WriteMoment)> BeforeTheWrite(std::function<void()> body) {
    return [body = std::move(body)](engine::WriteMoment moment) {
        if (moment == engine::WriteMoment::WriteStarts) body();
    };
}

// Every test starts from the state at start-up, with its work areas.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Select's engine steps; true when the file was located and loaded.
    bool Select(const std::string& path, engine::GeneralNumber n = engine::AllGenerals);

    TempDir dir;
    MessageRecorder recorder;
};

}  // namespace testing_support
