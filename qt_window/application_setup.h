// What the application needs before its window: the title, the Japanese
// locale and stock texts for Qt's own dialogs and buttons, and the message box
// presenter.
#pragma once

class QApplication;

void SetUpApplication(QApplication& application);
