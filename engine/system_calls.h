// The system calls the file layer makes on an open file, and those that open,
// rename, list, make and remove names, in one table, so that a test can make
// one of them fail, come back short or be interrupted. Only the platform's
// file-layer sources and the tests include this.
#pragma once

#ifdef _WIN32
#include "engine/windows_api.h"
#else
#include <dirent.h>
#include <sys/types.h>
#endif

#include <cstddef>

namespace engine::system_calls {

#ifdef _WIN32
struct Table {
    BOOL(WINAPI* ReadFile)(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);
    BOOL(WINAPI* WriteFile)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
    BOOL(WINAPI* FlushFileBuffers)(HANDLE);
    BOOL(WINAPI* CloseHandle)(HANDLE);
    HANDLE(WINAPI* CreateFileW)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);
    BOOL(WINAPI* MoveFileExW)(LPCWSTR, LPCWSTR, DWORD);
    // A folder's listing, after its first entry.
    BOOL(WINAPI* FindNextFileW)(HANDLE, LPWIN32_FIND_DATAW);
    BOOL(WINAPI* CreateDirectoryW)(LPCWSTR, LPSECURITY_ATTRIBUTES);
    BOOL(WINAPI* DeleteFileW)(LPCWSTR);
};
#else
struct Table {
    ssize_t (*pread)(int, void*, std::size_t, off_t);
    ssize_t (*pwrite)(int, const void*, std::size_t, off_t);
    int (*fsync)(int);
    int (*close)(int);
    // open(2) with its mode always given.
    int (*open)(const char*, int, mode_t);
    int (*rename)(const char*, const char*);
    dirent* (*readdir)(DIR*);
    int (*mkdir)(const char*, mode_t);
    int (*unlink)(const char*);
};
#endif

// The system's own calls.
const Table& System();
// What the file layer calls now; System() unless a test put others in.
Table& Current();

}  // namespace engine::system_calls
