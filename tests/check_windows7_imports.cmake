# Fails when PROGRAM imports a function that Windows 7 SP1 lacks: such an
# import stops the program from starting at all there, so these are looked up
# at run time instead. The list names what the system DLLs the program links
# gained after Windows 7 and a window program is likely to reach for.
# The imports come from the import table itself, through the host's reader
# (tools/pe_imports.cpp), one "DLL!function" a line.
# cmake -DPE_IMPORTS=... -DPROGRAM=... -P check_windows7_imports.cmake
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

execute_process(COMMAND ${PE_IMPORTS} ${PROGRAM} OUTPUT_VARIABLE table RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PE_IMPORTS} could not read ${PROGRAM}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${table}")
list(LENGTH lines count)
# Every window program imports these: a reader that lost a DLL or its
# functions would pass anything.
string(TOLOWER "${table}" lowered)
foreach(expected kernel32.dll!getprocaddress user32.dll!createwindowexw gdi32.dll!)
    string(FIND "${lowered}" "${expected}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "no import ${expected} found in ${PROGRAM}:\n${table}")
    endif()
endforeach()
set(found "")
foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[^!]+![^!]+$")
        message(FATAL_ERROR "not an import: '${line}'")
    endif()
    string(REGEX REPLACE "^[^!]*!" "" name "${line}")
    if(name IN_LIST newer_than_windows7)
        list(APPEND found ${line})
    endif()
endforeach()
if(found)
    message(FATAL_ERROR "${PROGRAM} imports functions Windows 7 lacks: ${found}")
endif()
message(STATUS "${count} imports, none newer than Windows 7")
