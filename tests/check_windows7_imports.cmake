# Fails when PROGRAM imports a function that Windows 7 SP1 lacks: such an
# import stops the program from starting at all there, so these are looked up
# at run time instead. The list names what the system DLLs the program links
# gained after Windows 7 and a window program is likely to reach for.
# cmake -DOBJDUMP=... -DPROGRAM=... -P check_windows7_imports.cmake
cmake_minimum_required(VERSION 3.25)
set(newer_than_windows7
    # user32 (Windows 8.1, 10)
    AdjustWindowRectExForDpi AreDpiAwarenessContextsEqual EnableNonClientDpiScaling
    GetAwarenessFromDpiAwarenessContext GetDpiForSystem GetDpiForWindow GetDpiFromDpiAwarenessContext
    GetSystemDpiForProcess GetSystemMetricsForDpi GetThreadDpiAwarenessContext
    GetWindowDpiAwarenessContext IsValidDpiAwarenessContext LogicalToPhysicalPointForPerMonitorDPI
    PhysicalToLogicalPointForPerMonitorDPI SetProcessDpiAwarenessContext
    SetThreadDpiAwarenessContext SystemParametersInfoForDpi GetPointerType
    # shcore (Windows 8.1)
    GetDpiForMonitor GetProcessDpiAwareness SetProcessDpiAwareness
    # kernel32 (Windows 8, 10)
    CopyFile2 CreateFile2 GetCurrentPackageFullName GetCurrentPackageId GetOverlappedResultEx
    GetSystemTimePreciseAsFileTime GetThreadDescription PrefetchVirtualMemory
    SetThreadDescription WaitOnAddress WakeByAddressAll WakeByAddressSingle
    # comctl32 (Windows 10)
    LoadIconWithScaleDown)

execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE table RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} could not read ${PROGRAM}")
endif()
# Each import is a line "<hint> <ordinal> <name>" below its "DLL Name:" line.
string(REGEX MATCHALL "\n[ \t]+[0-9a-f]+[ \t]+[0-9]+[ \t]+[A-Za-z_][A-Za-z0-9_]*" lines "${table}")
list(LENGTH lines count)
if(count EQUAL 0)
    message(FATAL_ERROR "no imports found in ${PROGRAM}: the table's format is not the one expected")
endif()
set(found "")
foreach(line IN LISTS lines)
    string(REGEX REPLACE ".*[ \t]" "" name "${line}")
    if(name IN_LIST newer_than_windows7)
        list(APPEND found ${name})
    endif()
endforeach()
if(found)
    message(FATAL_ERROR "${PROGRAM} imports functions Windows 7 lacks: ${found}")
endif()
message(STATUS "${count} imports, none newer than Windows 7")
