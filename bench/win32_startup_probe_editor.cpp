// Starts the editor as its entry does and ends once its window has been painted.
#include <windows.h>

#include "bench/win32_probe_signal.h"
#include "win32_window/Unit1.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show) {
    TForm1 form;
    Form1 = &form;
    ShowWindow(form.Handle(), show);
    const int status = startup_probe::ReportShown();
    Form1 = nullptr;
    return status;
}
