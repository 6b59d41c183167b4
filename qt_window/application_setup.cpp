#include "qt_window/application_setup.h"

#include <QApplication>
#include <QHash>
#include <QIcon>
#include <QIconEngine>
#include <QImage>
#include <QLibraryInfo>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QSize>
#include <QStyle>
#include <QStyleOption>
#include <QTranslator>
#include <algorithm>
#include <iterator>

#include "editor/version.h"
#include "engine/message_box.h"
#include "engine/messages.h"
#include "qt_window/message_presenter.h"

namespace {

constexpr int BuiltInIconSizes[] = {EDITOR_ICON_SIZES};

// The built-in PNG of each size, each read only when a size is first asked
// for. QIcon::addFile reads every file at once and loads every image plugin
// to tell their formats.
class BuiltInIconEngine final : public QIconEngine {
public:
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        const int side = Nearest(size);
        QPixmap& file = files_[side];
        if (file.isNull()) {
            file = QPixmap::fromImage(QImage(
                QStringLiteral(":/window-icon/%1x%1/" EDITOR_APP_ID ".png").arg(side), "png"));
        }
        // Made smaller to fit, never larger, as QIcon does with its files.
        const QPixmap shown =
            file.width() <= size.width() && file.height() <= size.height()
                ? file
                : file.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (mode == QIcon::Normal ||
            qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
            return shown;
        }
        QStyleOption option;
        option.palette = QApplication::palette();
        return QApplication::style()->generatedIconPixmap(mode, shown, &option);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = Nearest(size);
        return QSize(side, side).boundedTo(size);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (const int side : BuiltInIconSizes)
            sizes << QSize(side, side);
        return sizes;
    }

    QIconEngine* clone() const override { return new BuiltInIconEngine(*this); }
    QString key() const override { return QStringLiteral("BuiltInIconEngine"); }

private:
    // The smallest that covers the size, else the largest.
    static int Nearest(const QSize& size) {
        const int wanted = std::max(size.width(), size.height());
        for (const int side : BuiltInIconSizes)
            if (side >= wanted) return side;
        return std::end(BuiltInIconSizes)[-1];
    }

    QHash<int, QPixmap> files_;
};

}  // namespace

QIcon ApplicationIcon() {
    // No theme is looked up: that reads the themes' indexes and loads image
    // plugins at start, and the desktop entry's Icon= already gives the shell
    // the themed one.
    return QIcon(new BuiltInIconEngine);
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
