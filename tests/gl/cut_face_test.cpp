// A piece's cut face, as the player sees it when turning the piece: the cap, lit, in its own
// colour, and picked as the piece.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include <assimp/material.h>

#include "cut/cut.h"
#include "drawing/display.h"
#include "fixtures.h"
#include "gl_window.h"
#include "play/camera.h"
#include "play/picking.h"
#include "play/rules.h"
#include "shell/startup.h"
#include "shell/state.h"

namespace {

// A colour as the shares of its largest channel: what stays of it however brightly it is lit.
std::array<double, 3> tint(double r, double g, double b)
{
  const double top = std::max({r, g, b, 1e-9});
  return {r / top, g / top, b / top};
}

double distance(const std::array<double, 3>& a, const std::array<double, 3>& b)
{
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

TEST(CutFace, TheCrosshairOnATurnedPieceSeesItsCapInTheCapColour)
{
  reset_game();
  reshape(900, 600);
  camera = Camera(aiVector3D(0, 0, 3), aiVector3D(0, 0, -5), aiVector3D(0, 1, 0), 0.1f);
  aiNode* root = make_node("root", {});
  add_child(root, make_node("capsule", {0}));
  // Along the line of sight, cut in two halves across it.
  const std::unique_ptr<aiScene> source = make_scene(root, {capsule(4, 32)});
  ::testing::internal::CaptureStdout();
  aiScene* cut = Util::cut(source.get(), 0);
  ::testing::internal::GetCapturedStdout();
  scene = cut;
  load_model(cut);
  build_adjacent();
  ASSERT_EQ(pieces.size(), 2u);
  Model* near = pieces[0]->center().z() > pieces[1]->center().z() ? pieces[0] : pieces[1];
  // Half a turn about x: the near half's cut face, which looked away, looks at the camera.
  near->rotation = Rotation3(Vector3(1, 0, 0), M_PI);
  draw_frame_without_boxes();
  EXPECT_EQ(Util::inspect(window_width / 2, window_height / 2), near->id);
  const std::array<int, 3> seen = pixel_color(window_width / 2, window_height / 2);
  EXPECT_FALSE(is_background(seen));
  aiColor3D cap(0, 0, 0);
  ASSERT_EQ(cut->mMaterials[cut->mNumMaterials - 1]->Get(AI_MATKEY_COLOR_DIFFUSE, cap), AI_SUCCESS);
  // The capsule has no normals: its inside is drawn unlit, in white.
  const std::array<double, 3> seen_tint = tint(seen[0], seen[1], seen[2]);
  EXPECT_LT(distance(seen_tint, tint(cap.r, cap.g, cap.b)), 0.15)
      << "seen " << seen[0] << ", " << seen[1] << ", " << seen[2];
  EXPECT_GT(distance(seen_tint, tint(1, 1, 1)), 0.3);
  reset_game();
  Util::release_cut(cut);
}

}  // namespace
