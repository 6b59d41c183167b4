#include "win32_window/newer_windows.h"

namespace win32_window {

namespace {

FARPROC SystemLookup(const char* name) {
    // user32 is loaded with the program: every window needs it.
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 != nullptr ? GetProcAddress(user32, name) : nullptr;
}

FunctionLookup lookup = &SystemLookup;

template <class Function>
Function Find(const char* name) {
    // Through the generic function pointer type, which any function's converts to.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(lookup(name)));
}

UINT SystemDpi() {
    const HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

}  // namespace

void SetFunctionLookup(FunctionLookup replacement) {
    lookup = replacement != nullptr ? replacement : &SystemLookup;
}

UINT DpiOf(HWND window) {
    using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
    if (const auto getDpiForWindow = Find<GetDpiForWindowFunction>("GetDpiForWindow")) {
        if (const UINT dpi = getDpiForWindow(window); dpi != 0) return dpi;
    }
    return SystemDpi();
}

void AdjustFrameForDpi(RECT& frame, DWORD style, DWORD exStyle, UINT dpi) {
    using AdjustFunction = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    if (const auto adjust = Find<AdjustFunction>("AdjustWindowRectExForDpi")) {
        if (adjust(&frame, style, FALSE, exStyle, dpi)) return;
    }
    // The frame at the system DPI; the form makes up any difference in the client area.
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
}

std::optional<LOGFONTW> MessageFont(UINT dpi) {
    using ParametersFunction = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (const auto forDpi = Find<ParametersFunction>("SystemParametersInfoForDpi")) {
        if (forDpi(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0, dpi)) {
            return metrics.lfMessageFont;
        }
    }
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
        return metrics.lfMessageFont;
    }
    return std::nullopt;
}

}  // namespace win32_window
