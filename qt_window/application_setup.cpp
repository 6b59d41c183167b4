#include "qt_window/application_setup.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "editor/version.h"
#include "engine/message_box.h"
#include "engine/messages.h"
#include "qt_window/message_presenter.h"

void SetUpApplication(QApplication& application) {
    QApplication::setApplicationName(QString::fromUtf8(engine::messages::Title));
    QApplication::setApplicationVersion(QString::fromUtf8(editor::Version));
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
