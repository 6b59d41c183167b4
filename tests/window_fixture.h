// What each test of a Qt window suite stands on: a fresh engine, a folder of
// its own, the driver that answers the modal windows, and the shown form.
#pragma once

#include <QApplication>
#include <QObject>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "engine/save_engine.h"
#include "qt_window/Unit1.h"
#include "tests/modal_driver.h"

class WindowFixture : public QObject {
protected:
    std::unique_ptr<TForm1> form;
    std::unique_ptr<ModalDriver> driver;
    std::unique_ptr<QTemporaryDir> dir;

    template <class T>
    T* Find(const QString& name) const {
        T* widget = form->findChild<T*>(name);
        if (widget == nullptr) qFatal("no %s", qPrintable(name));
        return widget;
    }
    // After a modal closes, the offscreen platform leaves the hidden modal active.
    void Activate() {
        form->activateWindow();
        QVERIFY(QTest::qWaitFor([this] { return QApplication::activeWindow() == form.get(); }));
        QCOMPARE(QApplication::activeWindow(), form.get());
    }
    void Click(const char* button) {
        Activate();
        QTest::mouseClick(Find<QPushButton>(QString::fromLatin1(button)), Qt::LeftButton);
    }

    // The first half of a test's start: the suite writes its files into dir after it.
    void StartEngineAndFolder() {
        engine::FreeWorkAreas();
        engine::State = engine::EngineState{};
        engine::InstallDefaultWorkAreaAllocator();
        dir = std::make_unique<QTemporaryDir>();
    }
    void ShowForm() {
        driver = std::make_unique<ModalDriver>();
        form = std::make_unique<TForm1>();
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    // Every modal the test expected came, and no other.
    void CloseForm() {
        QCOMPARE(driver->unexpected, 0);
        QVERIFY(driver->Done());
        form->close();
        form.reset();
        driver.reset();
        engine::InstallDefaultWorkAreaAllocator();
    }
};
