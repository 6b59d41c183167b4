// The number fields and tick boxes at the layout's sizes in any style. Where
// the style's own spin buttons leave too little room for the digits of 65535,
// or its tick marks too little for the tick boxes' texts, they are drawn
// narrower from the style's own parts: its frame, arrows, tick mark and label.
#pragma once

class QFont;
class QWidget;

// The layout's two fonts, the window's and the tick boxes'.
QFont WindowFont();
QFont TickBoxFont();

// Gives the form's number fields and tick boxes the style that fits them to
// the application's style; call once the controls are laid out and in their fonts.
void FitControlsToStyle(QWidget& form);
