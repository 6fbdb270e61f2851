// Keyboard and mouse callbacks, driven in a real window.

#include <gtest/gtest.h>

#include "fixtures.h"
#include "game.h"
#include "gl_window.h"
