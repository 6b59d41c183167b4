#include "tests/file_holder.h"

namespace testing_support {

namespace {

std::filesystem::path ProgramFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::filesystem::path(path).parent_path();
}

}  // namespace

FileHolder::FileHolder(const std::filesystem::path& file, const std::wstring& sharing) {
    SECURITY_ATTRIBUTES inherited{sizeof(inherited), nullptr, TRUE};
    HANDLE childInput = nullptr;
    HANDLE childOutput = nullptr;
    if (!CreatePipe(&childInput, &toChild_, &inherited, 0)) return;
    if (!CreatePipe(&fromChild_, &childOutput, &inherited, 0)) return;
    SetHandleInformation(toChild_, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(fromChild_, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childInput;
    startup.hStdOutput = childOutput;
    startup.hStdError = childOutput;
    const std::filesystem::path helper = ProgramFolder() / L"hold_file.exe";
    std::wstring command = L"\"" + helper.wstring() + L"\" \"" + file.wstring() + L"\" " + sharing;
    const bool started = CreateProcessW(helper.c_str(), command.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &process_) != 0;
    CloseHandle(childInput);
    CloseHandle(childOutput);
    if (!started) return;

    std::string said;
    char chunk[16];
    DWORD count = 0;
    while (said.find('\n') == std::string::npos &&
           ReadFile(fromChild_, chunk, sizeof(chunk), &count, nullptr) && count > 0) {
        said.append(chunk, count);
    }
    held_ = said == "held\n";
}

FileHolder::~FileHolder() {
    if (toChild_ != nullptr) CloseHandle(toChild_);  // its input ends: it lets go and exits
    if (process_.hProcess != nullptr) {
        WaitForSingleObject(process_.hProcess, INFINITE);
        CloseHandle(process_.hProcess);
        CloseHandle(process_.hThread);
    }
    if (fromChild_ != nullptr) CloseHandle(fromChild_);
}

}  // namespace testing_support
