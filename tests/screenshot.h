// Screenshots of what a test saw, for a person to look at: written only when
// EDITOR_SCREENSHOTS names a folder.
#pragma once

#include <QDir>
#include <QString>
#include <QWidget>

inline void SaveScreenshot(QWidget& widget, const QString& name) {
    const QString folder = qEnvironmentVariable("EDITOR_SCREENSHOTS");
    if (folder.isEmpty() || !QDir().mkpath(folder)) return;
    widget.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}
