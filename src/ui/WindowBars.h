// The pieces of the main window's tool bar and status bar: the tool bar's images, its flat
// buttons and narrow separators, and the status bar's panels of a label and a value each.
#pragma once

#include <QPixmap>
#include <QVector>

class QAction;
class QLabel;
class QStatusBar;
class QToolBar;
class QToolButton;

namespace growsim {

// The tool bar's images, 16 by 16, in the order the commands number them.
QVector<QPixmap> ToolBarImages();

// A flat button of `action` at the tool bar's end; it never takes the focus.
QToolButton* AddToolButton(QToolBar* bar, const char* name, QAction* action);
// A separator 8 pixels wide at the tool bar's end, whatever the style.
QAction* AddToolSeparator(QToolBar* bar, const char* name);

// The status bar's panels in order: a label, then its value ("Шаг", "Частей", "Масштаб",
// "Файл"); the last, the file's, takes the rest of the bar and shows a long text elided.
// Plain text everywhere.
inline constexpr int kStatusPanels = 8;
void AddStatusPanels(QStatusBar* bar, QLabel* (&panels)[kStatusPanels]);
// The labels among them in the language spoken now; the values stay.
void RetranslateStatusPanels(QLabel* (&panels)[kStatusPanels]);

} // namespace growsim
