#pragma once
// A game of three boxes in a row, seen from the start-up camera, for tests that play it with the
// game's own callbacks.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "drawing/display.h"
#include "fixtures.h"
#include "play/camera.h"
#include "play/input.h"
#include "play/rules.h"
#include "shell/startup.h"
#include "shell/state.h"

const int CX = 450, CY = 300;  // the window's centre

class RowOfBoxes : public ::testing::Test {
 protected:
  void SetUp() override
  {
    reset_game();
    reshape(900, 600);
    camera = Camera(aiVector3D(0, 0, 3), aiVector3D(0, 0, -5), aiVector3D(0, 1, 0), 0.1f);
    camera.on_mouse(0, 0);
  }

  // left | middle | right, touching; the crosshair falls on the middle box (id 2).
  void load_row()
  {
    aiNode* root = make_node("root", {});
    add_child(root, make_node("left", {0}));
    add_child(root, make_node("middle", {1}));
    add_child(root, make_node("right", {2}));
    load(make_scene(root, {box_mesh({-1.5f, -0.5f, -0.5f}, {-0.5f, 0.5f, 0.5f}),
                           box_mesh({-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}),
                           box_mesh({0.5f, -0.5f, -0.5f}, {1.5f, 0.5f, 0.5f})}));
  }

  void load(std::unique_ptr<aiScene> s)
  {
    scene_ = std::move(s);
    scene = scene_.get();
    load_model(scene);
    build_adjacent();
  }

  // A tap of a key after a frame, as the game sees it; the alignment lines are swallowed.
  std::string press(unsigned char key)
  {
    draw_frame();
    ::testing::internal::CaptureStdout();
    onKeyboard(key, 0, 0);
    onKeyboardUp(key, 0, 0);
    fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
  }

  std::unique_ptr<aiScene> scene_;
};
