// Where the main window stands: the outer bounds stored in its settings section (frame
// included), the first showing centred at that outer size once the window manager has put its
// frame round it, the bounds kept while neither maximised nor full screen.
#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace growsim {

class TIniFile;

class TWindowPlace {
public:
    explicit TWindowPlace(QWidget* window) : window_(window) {}

    // Width, Height, Left and Top of `section`, the window's own where missing, made the
    // window's; true where the section says it starts maximised.
    bool ReadFrom(const TIniFile& ini, const char* section);
    // The restored bounds, also while maximised, and whether it is.
    void WriteTo(TIniFile& ini, const char* section);

    // The window was shown; true the first time, when it is centred.
    bool Shown();
    // The window moved or changed its size.
    void Changed();

    // The window's bounds, frame included.
    QRect OuterBounds() const;

private:
    void Centre(QSize outer);
    void FitOuterSize();
    void KeepRestoredBounds();

    QWidget* window_;
    bool centred_ = false;
    QRect restored_; // outer bounds while neither maximised nor full screen
    QSize outer_;    // the outer size read from the file
    bool outerFitted_ = false;
};

} // namespace growsim
