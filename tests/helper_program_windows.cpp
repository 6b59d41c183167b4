#include <windows.h>

#include <cstdio>
#include <filesystem>

#include "engine/save_file.h"
#include "tests/helper_program.h"

namespace testing_support {

namespace {

HANDLE Native(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}
std::intptr_t Held(HANDLE handle) {
    return reinterpret_cast<std::intptr_t>(handle);
}

std::filesystem::path ProgramFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return std::filesystem::path(path).parent_path();
}

}  // namespace

HelperProgram::HelperProgram(const std::string& name, const std::vector<std::string>& arguments) {
    SECURITY_ATTRIBUTES inherited{sizeof(inherited), nullptr, TRUE};
    HANDLE childInput = nullptr;
    HANDLE childOutput = nullptr;
    HANDLE toChild = nullptr;
    HANDLE fromChild = nullptr;
    if (!CreatePipe(&childInput, &toChild, &inherited, 0)) return;
    toChild_ = Held(toChild);
    if (!CreatePipe(&fromChild, &childOutput, &inherited, 0)) {
        CloseHandle(childInput);
        return;
    }
    fromChild_ = Held(fromChild);
    SetHandleInformation(toChild, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(fromChild, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = childInput;
    startup.hStdOutput = childOutput;
    startup.hStdError = childOutput;
    const std::filesystem::path helper = ProgramFolder() / engine::PathFromUtf8(name + ".exe");
    std::wstring command = L"\"" + helper.wstring() + L"\"";
    for (const std::string& argument : arguments)
        command += L" \"" + engine::PathFromUtf8(argument).wstring() + L"\"";
    PROCESS_INFORMATION process{};
    const bool started = CreateProcessW(helper.c_str(), command.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &process) != 0;
    CloseHandle(childInput);
    CloseHandle(childOutput);
    if (!started) return;
    process_ = Held(process.hProcess);
    thread_ = Held(process.hThread);

    std::string said;
    char chunk[16];
    DWORD count = 0;
    while (said.find('\n') == std::string::npos &&
           ReadFile(fromChild, chunk, sizeof(chunk), &count, nullptr) && count > 0) {
        said.append(chunk, count);
    }
    TakeFirstLine(said);
}

HelperProgram::~HelperProgram() {
    if (toChild_ != -1) CloseHandle(Native(toChild_));  // its input ends: it exits
    if (process_ != -1) {
        WaitForSingleObject(Native(process_), INFINITE);
        CloseHandle(Native(process_));
        CloseHandle(Native(thread_));
    }
    if (fromChild_ != -1) {
        // What it said after its first line, passed on as the POSIX one's
        // standard error is: its own figures, never a result.
        char chunk[256];
        DWORD count = 0;
        while (ReadFile(Native(fromChild_), chunk, sizeof(chunk), &count, nullptr) && count > 0)
            std::fwrite(chunk, 1, count, stderr);
        CloseHandle(Native(fromChild_));
    }
}

}  // namespace testing_support
