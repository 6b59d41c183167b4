#include "qt_window/application_setup.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "editor/version.h"
#include "engine/message_box.h"
#include "engine/messages.h"
#include "qt_window/message_presenter.h"

void SetUpApplication(QApplication& application) {
    QApplication::setApplicationName(QString::fromUtf8(engine::messages::Title));
    QApplication::setApplicationVersion(QString::fromUtf8(editor::Version));
    static QTranslator translator;
    if (translator.load(QStringLiteral("qtbase_ja"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        application.installTranslator(&translator);
    }
    engine::InstallMessagePresenter(PresentMessageBox);
}
