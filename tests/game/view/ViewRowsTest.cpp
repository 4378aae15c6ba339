// A real GL frame of the game scene (offscreen window): no single row of
// pixels across the 3D view is darker than the rows on either side of it.
// The overlay's panel shade, drawn across the whole width, once left such a
// line where its image's top row picked up its bottom row through the
// texture's wrap mode.
#include <gtest/gtest.h>

#include "tests/support/GameRun.h"

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "app/altuvo/CommandLine.h"
#include "app/altuvo/Services.h"
#include "engine/core/Loop.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Renderer.h"
#include "profile/ProfileManager.h"

namespace {

class ViewRows : public ::testing::Test {
protected:
    GameRun run;
    void SetUp() override { run.Open("altuvo-rows"); }
    void TearDown() override { run.Close(); }
};

TEST_F(ViewRows, NoRowAcrossTheViewIsDarkerThanItsNeighbours) {
    if (!GameRun::PlayMaleSceneInWindow(1280, 720)) GTEST_SKIP() << "no GL window can be opened here";

    const auto frame = engine::Renderer::Current()->ReadFrame();
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->width, 1280);
    ASSERT_EQ(frame->height, 720);
    std::vector<float> rows(static_cast<std::size_t>(frame->height));
    for (int y = 0; y < frame->height; ++y) {
        double sum = 0;
        for (int x = 0; x < frame->width; ++x) {
            const glm::vec4 p = frame->GetPixel(x, y);
            sum += (p.r + p.g + p.b) / 3.0f;
        }
        rows[static_cast<std::size_t>(frame->height - 1 - y)] = static_cast<float>(255.0 * sum / frame->width);   // top down
    }
    // Below the help box; real edges of the cabin are not straight across
    // the whole width, so they change a row's mean by a few levels at most.
    for (int y = static_cast<int>(0.25f * 720); y < static_cast<int>(0.97f * 720); ++y) {
        const float around = 0.5f * (rows[static_cast<std::size_t>(y - 1)] + rows[static_cast<std::size_t>(y + 1)]);
        EXPECT_LT(around - rows[static_cast<std::size_t>(y)], 10.0f) << "row " << y << " of 720 is a dark line";
    }
}

} // namespace
