// A note at the right end of the status bar ("Рисунок сохранён: ..."): shown for a while beside
// the panels, never over them, and narrowing the file's panel rather than widening the window.
#pragma once

#include <QString>

class QLabel;
class QStatusBar;
class QTimer;

namespace growsim {

// A panel at the status bar's right end, hidden until shown: shown, it narrows the file's panel
// and never widens the window.
QLabel* AddSidePanel(QStatusBar* bar, const char* name);

class TStatusNote {
public:
    explicit TStatusNote(QStatusBar* bar);

    // Shows `text` for `ms` milliseconds (0: until the next note).
    void Show(const QString& text, int ms);
    // What it shows now; empty when hidden.
    QString Text() const;
    QLabel* Label() const { return label_; }

private:
    QLabel* label_;
    QTimer* timer_;
};

} // namespace growsim
