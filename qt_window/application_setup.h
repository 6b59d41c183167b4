// What the application needs before its window: the title, the Japanese
// locale and stock texts for Qt's own dialogs and buttons, the icon and the
// desktop entry it belongs to, and the message box presenter.
#pragma once

class QApplication;
class QIcon;

void SetUpApplication(QApplication& application);

// The editor's icon built into the program, in each of its sizes.
QIcon ApplicationIcon();
