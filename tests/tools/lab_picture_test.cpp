// The level lab's picture reads cleanly: axis labels that do not run into each
// other, and a legend whose swatches are the colours the cells are drawn in.
#include "lab_picture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

lab::PictureAxis Axis(const char* name, double min, double step, int count) {
  lab::PictureAxis a{name, {}};
  for (int i = 0; i < count; ++i) a.values.push_back(min + i * step);
  return a;
}

struct Label {
  double x, y;
  std::string text;
};

// Every <text x="X" y="Y" ...>TEXT</text> of the picture.
std::vector<Label> Texts(const std::string& svg) {
  std::vector<Label> out;
  for (size_t at = svg.find("<text x=\""); at != std::string::npos;
       at = svg.find("<text x=\"", at + 1)) {
    size_t x = at + 9, y = svg.find("y=\"", x) + 3;
    size_t open = svg.find('>', y) + 1, close = svg.find("</text>", open);
    out.push_back(
        {std::stod(svg.substr(x)), std::stod(svg.substr(y)), svg.substr(open, close - open)});
  }
  return out;
}

TEST(LabPictureTest, LengthLabelsOfFifteenColumnsDoNotRunIntoEachOther) {
  // The default length axis, 0.10 to 1.50, over one tuck value.
  lab::PictureAxis length = Axis("length", 0.1, 0.1, 15), tuck = Axis("tuck", 0, 0.05, 1);
  std::string svg = lab::Picture(0, length, tuck, std::vector<lab::Tally>(15));
  std::vector<Label> below;
  for (const Label& l : Texts(svg))
    if (l.text.size() == 4 && l.text[1] == '.' && l.y > 60) below.push_back(l);
  std::vector<std::string> shown;
  for (const Label& l : below) shown.push_back(l.text);
  EXPECT_EQ(shown, (std::vector<std::string>{"0.10", "0.30", "0.50", "0.70", "0.90", "1.10", "1.30",
                                             "1.50"}));
  // Centred labels of four characters of an 11-pixel sans-serif font: at
  // most 7 px each, so centres at least 28 px apart leave a gap.
  for (size_t i = 1; i < below.size(); ++i) EXPECT_GE(below[i].x - below[i - 1].x, 28);
}

TEST(LabPictureTest, EveryRowIsLabelledAndTheLegendShowsTheCellsColours) {
  lab::PictureAxis length = Axis("length", 0.1, 0.1, 2), tuck = Axis("tuck", 0, 0.25, 3);
  // Row by row: a win and a crash, half win and half crash twice, one undecided and one failed.
  std::vector<lab::Tally> cells = {{3, 0, 0, 0}, {0, 3, 0, 0}, {1, 1, 0, 0},
                                   {2, 2, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
  std::string svg = lab::Picture(4, length, tuck, cells);
  for (const char* row : {"0.00", "0.25", "0.50"})
    EXPECT_NE(svg.find(std::string(">") + row + "</text>"), std::string::npos) << row;
  struct Case {
    const char* legend;
    lab::Tally cell;
  } cases[] = {{"all win", cells[0]},
               {"all crash", cells[1]},
               {"half win, half crash", cells[3]},
               {"all undecided", cells[4]},
               {"failed to run", cells[5]}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.legend);
    std::string colour = lab::CellColour(c.cell);
    std::string swatch = "fill=\"" + colour + "\"/><text";
    EXPECT_NE(svg.find(swatch), std::string::npos) << "no legend swatch " << colour;
    std::string afterSwatch = svg.substr(svg.find(swatch));
    EXPECT_EQ(afterSwatch.find(c.legend), afterSwatch.find('>', swatch.size()) + 1);
    EXPECT_NE(svg.find("fill=\"" + colour + "\"><title>"), std::string::npos) << "no such cell";
  }
  EXPECT_EQ(lab::CellColour(cells[2]), lab::CellColour(cells[3]));  // shares, not counts
}

}  // namespace
