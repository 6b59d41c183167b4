// Another program that holds a file open: hold_file PATH none|readwrite|all
// opens PATH for reading and writing with that sharing, writes "held" and
// keeps it open until its standard input ends. "all" also asks for delete
// access and shares deleting, as a game does that saves by renaming a new
// file over the old one. Exit status 1 when it cannot open PATH.
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t* argv[]) {
    if (argc != 3) return 2;
    const bool all = std::wcscmp(argv[2], L"all") == 0;
    DWORD sharing = 0;
    if (all) {
        sharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    } else if (std::wcscmp(argv[2], L"readwrite") == 0) {
        sharing = FILE_SHARE_READ | FILE_SHARE_WRITE;
    }
    const DWORD access = GENERIC_READ | GENERIC_WRITE | (all ? DELETE : 0);
    const HANDLE file = CreateFileW(argv[1], access, sharing, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 1;

    DWORD count = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "held\n", 5, &count, nullptr);
    char received = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &received, 1, &count, nullptr) && count == 1) {
    }
    CloseHandle(file);
    return 0;
}
