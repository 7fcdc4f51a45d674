// The level lab's SVG picture.
#include "lab_picture.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace lab {
namespace {

// Layout sizes in SVG user units. The left, top and bottom margins hold the axis labels and the
// title, and every position in the picture is computed from these values and the grid's size.
constexpr int kCell = 24, kLeft = 70, kTop = 40, kBottom = 50, kFontSize = 11;
constexpr int kLegendGap = 24, kLegendRow = 18, kSwatch = 12;
// An upper bound of a sans-serif character's advance, as a share of the font size.
constexpr double kCharWidth = 0.62;

// The share is a made-up tally that goes through CellColour like a real cell, so a swatch cannot
// drift from the colours in the grid.
struct LegendEntry {
  const char* label;
  Tally share;
};
// The pure outcomes, then the even blends of two, as cells show them.
constexpr LegendEntry kLegend[] = {
    {"all win", {2, 0, 0, 0}},
    {"all crash", {0, 2, 0, 0}},
    {"all undecided", {0, 0, 2, 0}},
    {"half win, half crash", {1, 1, 0, 0}},
    {"half win, half undecided", {1, 0, 1, 0}},
    {"half crash, half undecided", {0, 1, 1, 0}},
    {"failed to run", {0, 0, 0, 2}},
};
constexpr int kLegendWidth = 190;

double TextWidth(const std::string& text) { return text.size() * kCharWidth * kFontSize; }

std::string Seconds(double v) { return fmt::format("{:.2f}", v); }

// Every column's label when they fit side by side, else every other one (or fewer).
int LabelStep(const PictureAxis& x) {
  double widest = 0;
  for (double v : x.values) widest = std::max(widest, TextWidth(Seconds(v)));
  // Rounds up to whole columns, with 4 units kept between labels. "0.05" is estimated at 4 * 0.62
  // * 11 = 27.28, and 31.28 / 24 rounds up to 2, so every second column is labelled.
  return std::max(1, static_cast<int>(std::ceil((widest + 4) / kCell)));
}

}  // namespace

// Adds each outcome's share of the tally to a dark base of 30 per channel. All wins give
// rgb(30,220,70), and half win, half crash gives rgb(130,125,50). Failed attempts add no colour,
// so a cell of only those stays rgb(30,30,30). The floor of 1 keeps an empty tally from dividing
// by zero.
std::string CellColour(const Tally& t) {
  double n = std::max(1, t.total());
  double w = t.win / n, r = t.crash / n, u = t.undecided / n;
  return fmt::format("rgb({},{},{})", std::lround(30 + 200 * r + 170 * u),
                     std::lround(30 + 190 * w + 170 * u), std::lround(30 + 40 * w + 170 * u));
}

// The cells must be row-major with x running fastest, one for each x and y pair, as the size is
// not checked here. Row 0 is drawn at the top, so y values run downwards.
std::string Picture(int level, const PictureAxis& x, const PictureAxis& y,
                    const std::vector<Tally>& cells) {
  int nx = static_cast<int>(x.values.size()), ny = static_cast<int>(y.values.size());
  int gridRight = kLeft + nx * kCell;
  int legendHeight = static_cast<int>(std::size(kLegend)) * kLegendRow + kLegendRow;
  int width = gridRight + kLegendGap + kLegendWidth;
  // A grid of few rows may be shorter than the legend, so the taller of the two sets the height.
  int height = kTop + std::max(ny * kCell, legendHeight) + kBottom;
  std::string svg = fmt::format(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{}\" height=\"{}\" "
      "font-family=\"sans-serif\" font-size=\"{}\">\n<rect width=\"100%\" height=\"100%\" "
      "fill=\"white\"/>\n<text x=\"{}\" y=\"20\" font-size=\"14\">level {}: the outcome of "
      "each attempt</text>\n",
      width, height, kFontSize, kLeft, level);
  for (int row = 0; row < ny; ++row) {
    for (int col = 0; col < nx; ++col) {
      const Tally& c = cells[static_cast<size_t>(row * nx + col)];
      // Drawing one unit less than the cell leaves a thin gap between neighbours. The title
      // element carries the exact counts, which the blended colour cannot show.
      svg += fmt::format(
          "<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"{}\">"
          "<title>{} {}, {} {}: {} win, {} crash, {} undecided</title></rect>\n",
          kLeft + col * kCell, kTop + row * kCell, kCell - 1, kCell - 1, CellColour(c), x.name,
          x.values[col], y.name, y.values[row], c.win, c.crash, c.undecided);
    }
    svg += fmt::format("<text x=\"{}\" y=\"{}\" text-anchor=\"end\">{}</text>\n", kLeft - 4,
                       kTop + row * kCell + kCell / 2 + 4, Seconds(y.values[row]));
  }
  for (int col = 0; col < nx; col += LabelStep(x))
    svg += fmt::format("<text x=\"{}\" y=\"{}\" text-anchor=\"middle\">{}</text>\n",
                       kLeft + col * kCell + kCell / 2, kTop + ny * kCell + 14,
                       Seconds(x.values[col]));
  // The y name turns about its own anchor point, so it stays centred on the grid's height.
  svg += fmt::format(
      "<text x=\"{}\" y=\"{}\" text-anchor=\"middle\">{} (s)</text>\n<text x=\"14\" y=\"{}\" "
      "transform=\"rotate(-90 14 {})\" text-anchor=\"middle\">{} (s)</text>\n",
      kLeft + nx * kCell / 2, kTop + ny * kCell + 34, x.name, kTop + ny * kCell / 2,
      kTop + ny * kCell / 2, y.name);
  int lx = gridRight + kLegendGap, ly = kTop;
  svg += fmt::format("<text x=\"{}\" y=\"{}\">cells mix by share:</text>\n", lx, ly + kSwatch - 2);
  for (const LegendEntry& e : kLegend) {
    // Stepping down first leaves the top row to the heading.
    ly += kLegendRow;
    svg += fmt::format(
        "<rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"{}\"/>"
        "<text x=\"{}\" y=\"{}\">{}</text>\n",
        lx, ly, kSwatch, kSwatch, CellColour(e.share), lx + kSwatch + 6, ly + kSwatch - 2, e.label);
  }
  return svg + "</svg>\n";
}

}  // namespace lab
