// What every suite of the Qt window runs in: the application set up as the
// editor's entry sets it up, and no game installed and no file dialog state
// kept, whatever this machine has.
#pragma once

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include "qt_window/application_setup.h"

template <class Suite>
int RunWindowSuite(int argc, char** argv) {
    QTemporaryDir noWine;
    qputenv("WINEPREFIX", noWine.path().toUtf8());
    // Qt's file dialog keeps its sizes and places in the user's settings:
    // start from none, and leave the user's as they were.
    QTemporaryDir noSettings;
    qputenv("XDG_CONFIG_HOME", noSettings.path().toUtf8());
    QApplication application(argc, argv);
    SetUpApplication(application);
    QApplication::setQuitOnLastWindowClosed(false);  // every test closes its window
    Suite suite;
    return QTest::qExec(&suite, argc, argv);
}
