// The hint: the join's own tests, told in the player's words.

#include "play/hint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// The widest angle the join takes between where the neighbour lies and where it lay.
const double WIDEST_ANGLE = std::acos(Alignment::DIRECTION_TOLERANCE);

// The centre fits on a shell about the neighbour, between these radii, within a cone of
// WIDEST_ANGLE about the direction it had. The nearest fitting point is found in the plane of
// that direction and the centre: on the cone's edge when the centre is outside it.
float shell_and_cone_distance(double r, double angle, double origin_squared)
{
  const double r_min = std::sqrt(std::max(0.0, origin_squared - Alignment::DISTANCE_TOLERANCE));
  const double r_max = std::sqrt(origin_squared + Alignment::DISTANCE_TOLERANCE);
  if (angle <= WIDEST_ANGLE) return static_cast<float>(std::max({0.0, r - r_max, r_min - r}));
  const double off = angle - WIDEST_ANGLE;
  const double along = std::clamp(r * std::cos(off), r_min, r_max);
  return static_cast<float>(std::sqrt(std::max(0.0, r * r + along * along - 2 * r * along * std::cos(off))));
}

// One way to move along one of the view's axes, and how much of the move it is.
struct Way {
  double amount;
  const char* word;
};

std::vector<Way> ways_to_move(const aiVector3D& move, const ViewAxes& view)
{
  const double right = move * view.right, up = move * view.up, ahead = move * view.ahead;
  std::vector<Way> ways{{std::fabs(right), right > 0 ? "right" : "left"},
                        {std::fabs(up), up > 0 ? "up" : "down"},
                        {std::fabs(ahead), ahead > 0 ? "away from you" : "towards you"}};
  std::stable_sort(ways.begin(), ways.end(), [](const Way& a, const Way& b) { return a.amount > b.amount; });
  return ways;
}

// "left and a little up": the main ways in full, those of a fifth to a half of the largest as a
// little, smaller ones not at all.
std::string way_words(const aiVector3D& move, const ViewAxes& view)
{
  const std::vector<Way> ways = ways_to_move(move, view);
  std::vector<std::string> words;
  for (const Way& way : ways) {
    if (way.amount >= 0.5 * ways[0].amount) {
      words.push_back(way.word);
    } else if (way.amount >= 0.2 * ways[0].amount) {
      words.push_back(std::string("a little ") + way.word);
    }
  }
  std::string text;
  for (std::size_t k = 0; k < words.size(); ++k) {
    if (k > 0) text += k + 1 == words.size() ? " and " : ", ";
    text += words[k];
  }
  return text;
}

int percent(double world_units)
{
  return static_cast<int>(std::lround(100 * world_units));
}

// The distance first, as the join tests it first.
std::string what_is_off(const Alignment& a)
{
  std::string text;
  if (!a.distance_fits()) {
    const double off = a.now_diff.Length() - a.origin_diff.Length();
    char distance[64];
    snprintf(distance, sizeof distance, "%d %% too %s its neighbour", std::max(1, percent(std::fabs(off))),
             off > 0 ? "far from" : "near");
    text = distance;
  }
  if (!a.direction_fits()) text += text.empty() ? "on the wrong side of its neighbour" : ", on the wrong side";
  return text;
}

}  // namespace

float distance_to_fit(const Alignment& a)
{
  if (a.fits()) return 0;
  const double r = a.now_diff.Length();
  const double angle = std::isnan(a.cos) ? 0 : std::acos(std::clamp(a.cos, -1.0, 1.0));
  return shell_and_cone_distance(r, angle, a.origin_diff.SquareLength());
}

std::string placement_hint(const Alignment& a, const ViewAxes& view)
{
  if (a.fits()) return "It fits here";
  std::string text = "Missed: " + what_is_off(a);
  // Where it fits best: the neighbour's centre plus the difference the two had in the model.
  const aiVector3D move = a.origin_diff - a.now_diff;
  const std::string way = way_words(move, view);
  if (!way.empty()) text += "; move it " + std::to_string(std::max(1, percent(move.Length()))) + " % " + way;
  return text;
}
