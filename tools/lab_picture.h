// The level lab's picture: an SVG grid of attempt outcomes over two timing
// axes, each cell coloured by the shares of its outcomes, with a legend.
#pragma once

#include <string>
#include <vector>

namespace lab {

// The attempts that fell into one cell (the third axis gathered).
struct Tally {
  int win = 0, crash = 0, undecided = 0, failed = 0;
  int total() const { return win + crash + undecided + failed; }
};

struct PictureAxis {
  std::string name;            // "hold", "tuck" or "length"
  std::vector<double> values;  // seconds, one a column or row
};

// "rgb(r,g,b)": green for wins, red for crashes, grey for undecided, mixed by
// their shares; attempts that failed to run darken it.
std::string CellColour(const Tally& t);

// `cells` holds one tally per column and row, row by row.
std::string Picture(int level, const PictureAxis& x, const PictureAxis& y,
                    const std::vector<Tally>& cells);

}  // namespace lab
