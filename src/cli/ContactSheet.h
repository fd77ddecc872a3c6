// The contact sheet of a sweep: every run's final picture in a grid, each under its label.
#pragma once

#include <QByteArray>

#include <string>
#include <vector>

namespace growsim {

struct TSheetCell {
    std::string Picture; // the PNG file; a grey cell where it cannot be read
    double Scale = 0.0;  // the picture's pixels per unit of length; 0: not known
    std::string Label;
};

// The sheet as PNG bytes: each picture fitted to its cell, or (`common`) all at the one scale
// that fits the largest colony, so that sizes compare (a picture of no known scale fitted and
// labelled "(own scale)"). The sheet's first line says which. False where no picture could be
// read, or the sheet cannot be had.
bool ContactSheet(const std::vector<TSheetCell>& cells, bool common, QByteArray& png);

} // namespace growsim
