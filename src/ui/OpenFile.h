// The files the window opens, chosen in its dialog or dropped on it: a chromosome file (.chr)
// or a state file (.gstate).
#pragma once

#include <QString>

class QFileDialog;
class QMimeData;
class QWidget;

namespace growsim {

// The open dialog ("OpenDialog1"): "*.chr" and state files, default extension chr, starting in
// `folder`, the file's icons told by name alone.
QFileDialog* MakeOpenDialog(QWidget* parent, const QString& folder);

// The one local file that a drop brings, where the window opens it; empty otherwise.
QString DroppedFile(const QMimeData* mime);

} // namespace growsim
