// What Qt's own file dialog needs to show a listing the way the rest of the
// program speaks: Japanese whatever the session's locale, every column as
// wide as what it shows.
#pragma once

class QFileDialog;

// Call once the dialog's folder, filters and model are set, before it is shown.
void FitOpenDialog(QFileDialog& dialog);
