// Opening and saving a run in the window as a state file (.gstate): the whole simulation with
// its series and what it was loaded with, to go back to later.
#pragma once

#include "model/StateFile.h"

#include <QString>
#include <cstdint>

class QWidget;

namespace growsim {

class TSeries;
class TTask;

// Whether the file is a state file, by its extension.
bool IsStateFile(const QString& fileName);

// Reads the state file into `state`; false with the message to show (the file named, and why
// it is refused).
bool OpenStateFile(const QString& fileName, TLoadedState& state, QString& message);

// Writes the run, standing after `cycle` cycles, to the state file at `path` by the checked
// writer; false with the reason in `error`.
bool SaveStateFile(const QString& path, const TTask& task, const TRunSetup& setup,
                   std::int64_t cycle, const TSeries& series, QString& error);

// The save dialog, starting in `folder`; the extension is added to a name without it. Empty:
// cancelled.
QString AskStateFile(QWidget* parent, const QString& folder);

} // namespace growsim
