// The Windows form standing in a test: a fresh engine, the form shown, and
// its messages handled as the program's loop handles them.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "tests/engine_test_support.h"
#include "win32_window/Unit1.h"

namespace win32_testing {

// Handles what is queued; the WM_QUIT a destroyed form posts is dropped.
void Pump();

std::string WindowText(HWND window);

int Scaled(int pixels, UINT dpi);

class FormTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void MakeForm();
    void DestroyForm();
    // The EDIT of number field `number` (1 to 7).
    HWND Edit(int number) const;
    HWND UpDown(int number) const;
    // As the program sets it, through the form.
    void SetFieldText(int number, const std::string& text);
    // The monitor's dpi changing to `dpi`, as Windows tells it.
    void ChangeDpi(UINT dpi);

    std::unique_ptr<testing_support::MessageRecorder> recorder;
    std::unique_ptr<TForm1> form;
};

}  // namespace win32_testing
