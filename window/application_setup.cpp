#include "application_setup.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "message_box.h"
#include "message_presenter.h"
#include "messages.h"

void SetUpApplication(QApplication& application) {
    QApplication::setApplicationName(QString::fromUtf8(engine::messages::Title));
    static QTranslator translator;
    if (translator.load(QStringLiteral("qtbase_ja"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        application.installTranslator(&translator);
    }
    engine::InstallMessagePresenter(PresentMessageBox);
}
