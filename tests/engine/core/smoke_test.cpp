/*
 * Steps one frame and checks that it was counted.
 */
#include <gtest/gtest.h>
#include "engine/core/application.h"
TEST(Smoke, Steps) { engine::Application::Get().Step(0.1f); EXPECT_EQ(engine::Time::frameCount >= 1, true); }
