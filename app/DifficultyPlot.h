// The difficulty curve of a level set as a PNG: the measure of every level against its number,
// each point coloured by its board's size, with axes, ticks and a legend, so a designer sees at
// a glance where the set climbs, rests and jumps.
#pragma once

#include <string>
#include <vector>

namespace ws {

struct PlotPoint {
  int number;      // the level's number (its file)
  double measure;  // content/LevelDifficulty.h
  int rows, columns;
};

// Draws the points into `out` (through a temporary file renamed into place); empty on
// success, else what failed.
std::string DrawDifficultyPlot(const std::vector<PlotPoint>& points, const std::string& out);

}  // namespace ws
