// The chromosome box of the tool bar: the loaded file's chromosomes, of which the user's choice
// from the list (mouse or keyboard) starts a run. Typing into its text starts nothing, Enter
// included, and Space is the window's (run or pause) wherever the focus is.
#pragma once

#include <functional>

class QAction;
class QComboBox;
class QWidget;

namespace growsim {

// A box in `parent`, 145 pixels wide: `chosen` runs on each choice from the list, `space`
// is triggered by Space while the box has the focus. A turn of the wheel over the box
// without the focus turns nothing.
QComboBox* MakeChromosomeBox(QWidget* parent, QAction* space, std::function<void()> chosen);

// The box's tool tip in the language spoken now.
void RetranslateChromosomeBox(QComboBox* box);

} // namespace growsim
