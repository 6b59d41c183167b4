#include "qt_window/application_setup.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "editor/version.h"
#include "engine/message_box.h"
#include "engine/messages.h"
#include "qt_window/message_presenter.h"

namespace {

const QString BuiltInIconFolder = QStringLiteral(":/window-icon");

}  // namespace

QIcon ApplicationIcon() {
    return QIcon::fromTheme(QStringLiteral(EDITOR_APP_ID));
}

void SetUpApplication(QApplication& application) {
    // On X11 the application's name is the window's class (WM_CLASS), which
    // the desktop matches with the entry's StartupWMClass: the entry's ASCII id.
    QApplication::setApplicationName(QStringLiteral(EDITOR_APP_ID));
    QApplication::setApplicationVersion(QString::fromUtf8(editor::Version));
    // The desktop entry's id: the desktop shows the entry's name and icon for the window.
    QGuiApplication::setDesktopFileName(QStringLiteral(EDITOR_APP_ID));
    // Where the theme has no icon of that name, Qt takes the file of that name
    // in a fallback folder: the built-in one. Looked up when first drawn.
    QIcon::setFallbackSearchPaths(QIcon::fallbackSearchPaths() << BuiltInIconFolder);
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
