#include "tests/engine_test_support.h"

#include <algorithm>
#include <atomic>
#include <random>
#include <stdexcept>
#include <string_view>

#include "engine/save_file.h"
#include "fixture/call_faults.h"
#ifdef _WIN32
#include <windows.h>

#include "engine/save_file_windows.h"
#endif

namespace testing_support {

namespace {

// As the window programs do at start: a lease's break never ends a test program.
const bool LeaseBreaksIgnored = [] {
    engine::IgnoreLeaseBreakSignal();
    return true;
}();

}  // namespace

std::string Utf8(const std::filesystem::path& path) {
    return engine::Utf8FromPath(path);
}

namespace {

#ifdef _WIN32
// The standard library on Windows fails past MAX_PATH: the system's own
// calls on the path's long form do not.
std::vector<std::string> Names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    const HANDLE search =
        FindFirstFileW((engine::SystemPath(Utf8(folder)) + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot list " + Utf8(folder));
    do {
        const std::wstring_view name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(Utf8(found.cFileName));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

DWORD Attributes(const std::filesystem::path& path) {
    return GetFileAttributesW(engine::SystemPath(Utf8(path)).c_str());
}

bool IsFolder(const std::filesystem::path& path) {
    const DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool IsPlainFile(const std::filesystem::path& path) {
    const DWORD attributes = Attributes(path);
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

std::vector<std::uint8_t> Bytes(const std::filesystem::path& path) {
    return fixture::ReadFileBytes(Utf8(engine::SystemPath(Utf8(path))));
}
#else
std::vector<std::string> Names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const std::filesystem::directory_entry& entry :
         std::filesystem::directory_iterator(folder)) {
        names.push_back(Utf8(entry.path().filename()));
    }
    return names;
}

bool IsFolder(const std::filesystem::path& path) {
    return std::filesystem::is_directory(path);
}

bool IsPlainFile(const std::filesystem::path& path) {
    return std::filesystem::is_regular_file(path);
}

std::vector<std::uint8_t> Bytes(const std::filesystem::path& path) {
    return fixture::ReadFileBytes(Utf8(path));
}
#endif

}  // namespace

std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
    std::vector<std::string> names = Names(folder);
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> FolderTree(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const std::filesystem::directory_entry& entry :
         std::filesystem::recursive_directory_iterator(folder)) {
        const std::u8string name = entry.path().lexically_relative(folder).generic_u8string();
        names.emplace_back(name.begin(), name.end());
    }
    std::sort(names.begin(), names.end());
    return names;
}

void SetTreeModifiedAgo(const std::filesystem::path& folder, std::chrono::minutes age) {
    for (const std::string& name : FolderTree(folder))
        SetModifiedAgo(folder / engine::PathFromUtf8(name), age);
}

std::string TestNameOf(const ::testing::TestParamInfo<FolderLinkKind>& kind) {
    std::string name = kind.param.Name;
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

std::vector<HistoryCopy> HistoryCopies(const std::filesystem::path& folder,
                                       const std::string& saveName) {
    const std::filesystem::path history = folder / engine::PathFromUtf8(HistoryFolderName);
    std::vector<HistoryCopy> copies;
    if (!IsFolder(history)) return copies;
    for (const std::string& name : FolderEntries(history)) {
        const std::filesystem::path copy =
            history / engine::PathFromUtf8(name) / engine::PathFromUtf8(saveName);
        if (IsPlainFile(copy)) copies.push_back({name, Bytes(copy)});
    }
    return copies;
}

void MakeReadOnly(const std::filesystem::path& path) {
    using std::filesystem::perms;
    std::filesystem::permissions(path,
                                 perms::owner_write | perms::group_write | perms::others_write,
                                 std::filesystem::perm_options::remove);
}

TempDir::TempDir() {
    static std::atomic<unsigned> counter{0};
    std::random_device seed;
    path_ = std::filesystem::temp_directory_path() /
            ("nubiraka-test-" + std::to_string(seed()) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // Tests leave folders and files read-only; Windows deletes neither so.
    std::error_code error;
    const auto writable = [&](const std::filesystem::path& path) {
        std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, error);
    };
    writable(path_);
    for (auto entry = std::filesystem::recursive_directory_iterator(path_, error);
         entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
        if (!entry->is_symlink(error)) writable(entry->path());
    }
    std::filesystem::remove_all(path_, error);
}

std::string TempDir::File(const std::string& utf8Name) const {
    return Utf8(path_ / engine::PathFromUtf8(utf8Name));
}

MessageRecorder::MessageRecorder(engine::MessageAnswer answer) : answer_(answer) {
    engine::InstallMessagePresenter([this](const engine::Message& message) {
        messages_.push_back(message);
        return message.Buttons == engine::MessageButtons::Ok ? engine::MessageAnswer::Ok : answer_;
    });
}

MessageRecorder::~MessageRecorder() {
    engine::InstallMessagePresenter(nullptr);
}

std::vector<std::string> MessageRecorder::FirstLines() const {
    std::vector<std::string> lines;
    for (const engine::Message& message : messages_)
        lines.push_back(message.Text.substr(0, message.Text.find('\n')));
    return lines;
}

void ExpectOnlyMessage(const MessageRecorder& recorder, const std::string& text,
                       engine::MessageIcon icon) {
    ASSERT_EQ(recorder.Messages().size(), 1u);
    const engine::Message& message = recorder.Messages().front();
    EXPECT_EQ(message.Title, "ヌビラカ Editor");
    EXPECT_EQ(message.Text, text);
    EXPECT_EQ(message.Icon, icon);
    EXPECT_EQ(message.Buttons, engine::MessageButtons::Ok);
}

void ResetEngineState() {
    engine::FreeWorkAreas();
    engine::State = engine::EngineState{};
}

void EngineTest::SetUp() {
    ResetEngineState();
    ASSERT_TRUE(engine::AllocateWorkAreas());
}

void EngineTest::TearDown() {
    ResetEngineState();
}

bool EngineTest::Select(const std::string& path, engine::GeneralNumber n) {
    engine::SetSaveFileName(path);
    if (!engine::ReadSaveImage()) return false;
    engine::LocateBlocks();
    if (!engine::State.Located) return false;
    if (!engine::LoadParameterBlocks(n)) return false;
    engine::MakeBackup();
    return engine::State.Located;
}

std::filesystem::path FailWriteLeavingItsTemporary(const std::string& target,
                                                   const std::filesystem::path& aside) {
    const std::filesystem::path folder = engine::PathFromUtf8(target).parent_path();
    std::filesystem::path temporary;
    fixture::CallFault fault(fixture::Call::Flush, 1, fixture::Fault::Fails);
    fault.Then([&] {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (engine::IsTemporaryName(Utf8(entry.path().filename()))) temporary = entry.path();
        }
        std::filesystem::rename(temporary, aside);
        std::filesystem::create_directory(temporary);
    });
    const std::vector<std::uint8_t> bytes{1, 2, 3};
    EXPECT_FALSE(engine::WriteFileReplacing(bytes.data(), bytes.size(), target));
    return temporary;
}

}  // namespace testing_support
