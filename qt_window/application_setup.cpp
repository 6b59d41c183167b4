#include "qt_window/application_setup.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QSize>
#include <QTranslator>

#include "editor/version.h"
#include "engine/message_box.h"
#include "engine/messages.h"
#include "qt_window/message_presenter.h"

QIcon ApplicationIcon() {
    // Each file is read only when a size near it is first drawn. No theme is
    // looked up: that reads the themes' indexes and loads image plugins at
    // start, and the desktop entry's Icon= already gives the shell the themed one.
    QIcon icon;
    for (const int size : {EDITOR_ICON_SIZES}) {
        icon.addFile(QStringLiteral(":/window-icon/%1x%1/" EDITOR_APP_ID ".png").arg(size),
                     QSize(size, size));
    }
    return icon;
}

void SetUpApplication(QApplication& application) {
    // On X11 the application's name is the window's class (WM_CLASS), which
    // the desktop matches with the entry's StartupWMClass: the entry's ASCII id.
    QApplication::setApplicationName(QStringLiteral(EDITOR_APP_ID));
    QApplication::setApplicationVersion(QString::fromUtf8(editor::Version));
    // The desktop entry's id: the desktop shows the entry's name and icon for the window.
    QGuiApplication::setDesktopFileName(QStringLiteral(EDITOR_APP_ID));
    QApplication::setWindowIcon(ApplicationIcon());
    // The program speaks Japanese whatever the session's locale, and so do Qt's
    // own dialogs: their texts, dates, sizes and file types.
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    static QTranslator translator;
    if (translator.load(QStringLiteral("qtbase_ja"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        application.installTranslator(&translator);
    }
    engine::InstallMessagePresenter(PresentMessageBox);
}
