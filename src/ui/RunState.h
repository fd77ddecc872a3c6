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

// The save dialog, starting in `folder`; the extension is added to a name without it, and a
// file of that name is replaced only when the user says so. Empty: cancelled.
QString AskStateFile(QWidget* parent, const QString& folder);

// A question answered with Yes or No, its text shown as it is.
bool AskYesNo(QWidget* parent, const QString& question);
// The question before replacing the file at `path`.
QString ReplaceQuestion(const QString& path);

// A state `task` made under another body limit than the window's (`made`, 0: none), where the
// window's limit `limit` already stops it: the question whether to raise the limit to the
// state's own for this run; empty where the window's limit does not stop it or the state's
// would stop it too.
QString RaiseLimitQuestion(const TTask& task, std::int64_t made, std::int64_t limit);
// What the corner note adds at the window's limit `limit` for a run from a state made with
// `made` (0: none; negative: the run is not from a state): empty where they are the same.
QString MadeWithLimitNote(std::int64_t made, std::int64_t limit);

} // namespace growsim
