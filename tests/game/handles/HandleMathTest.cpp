// The handles' pure maths: where icon and line go, the drag rate for the
// screen's density, and one frame's pointer movement turned into a pose or
// belt parameter change.
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "game/BeltManager.h"
#include "game/RagDollGUI.h"
#include "game/RagdollManager.h"

namespace {

using Part = RagDollGUI::SelectedPart;

// Allows a slack of 0.001 pixel on each axis, since the coordinates come out of float arithmetic.
// EXPECT does not stop the test, so a point that is off on both axes reports both.
void ExpectPoint(glm::vec2 actual, glm::vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

} // namespace

// The flags do not read as screen directions: with `left` set the icon lands at a larger x than
// the anchor (680 against 500), and with `up` set it lands lower on a y-down screen (410 against
// 385 for the same side). The offsets differ a little between the four placements, so each row
// states its own centres instead of mirroring one.
TEST(HandleMathTest, IconAndLineSitBesideTheAnchorByPlacement) {
    struct Case {
        bool left, up;
        RagDollGUI::Line line;
        glm::vec2 lineCentre, iconCentre;   // anchor (500, 400), icon 100 px
    } cases[] = {
        {false, false, RagDollGUI::Line::RD, {440, 400}, {326, 385}},
        {true, false, RagDollGUI::Line::LD, {559, 400}, {680, 385}},
        {true, true, RagDollGUI::Line::LU, {560, 400}, {682, 410}},
        {false, true, RagDollGUI::Line::RU, {440, 400}, {331, 414}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "left " << c.left << " up " << c.up);
        const auto p = RagDollGUI::Place({500, 400}, 100, c.left, c.up);
        EXPECT_EQ(p.line, c.line);
        ExpectPoint(p.lineCentre, c.lineCentre);
        ExpectPoint(p.iconCentre, c.iconCentre);
        ExpectPoint(p.iconRect.center(), c.iconCentre);
        ExpectPoint(p.iconRect.size(), {100, 100});
        ExpectPoint(p.lineRect.center(), c.lineCentre);
        // The line is 1.5 icons long and 0.375 icons high. Centred at x 440 it spans 365 to 515,
        // which takes in the anchor at 500; the overlap test in the selection tests relies on
        // that.
        ExpectPoint(p.lineRect.size(), {150, 37.5f});
    }
}

// The factor is 1 up to 218 dpi, falls in a straight line to 0.5 at 442 and stays there. 330 is
// half-way between the two, hence 0.75. A density of 0 also gives 1.
TEST(HandleMathTest, DensityHalvesTheRateFrom218To442Dpi) {
    struct Case {
        float dpi, k;
    } cases[] = {
        {0, 1}, {96, 1}, {218, 1}, {330, 0.75f}, {442, 0.5f}, {460, 0.5f}, {640, 0.5f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(RagDollGUI::DensityFactor(c.dpi), c.k) << c.dpi << " dpi";
}

TEST(HandleMathTest, OneFrameOfMovementChangesTheSelectedPartsParameter) {
    struct Delta {
        float back = 0, handsX = 0, handsY = 0, feet = 0, belt = 0;
    };
    struct Case {
        const char* name;
        Part part;
        glm::vec2 axis;   // GUI pixels, y down
        float k;
        bool scenarioA;
        Delta delta;
    } cases[] = {
        {"back, A: right straightens", Part::Head, {100, 0}, 1, true, {.back = 0.6f}},
        {"back, A: vertical ignored", Part::Head, {0, -100}, 1, true, {}},
        {"back, B: right and up", Part::Head, {100, -100}, 0.5f, false, {.back = 0.2f + 0.075f}},
        {"back, B: left and down bends", Part::Head, {-50, 40}, 1, false, {.back = -0.2f - 0.06f}},
        {"hands on 460 dpi: 100 down", Part::Hands, {0, 100}, 0.5f, true, {.handsX = 0.135f}},
        {"hands: right moves them forth", Part::Hands, {100, 0}, 1, false, {.handsY = 0.35f}},
        {"belt: 100 right on any screen", Part::Belt, {100, 0}, 0.5f, true, {.belt = 0.5f}},
        {"belt: 100 up follows density", Part::Belt, {0, -100}, 0.5f, true, {.belt = 0.25f}},
        {"feet: left raises", Part::Feet, {-100, 30}, 1, true, {.feet = 0.7f}},
        {"feet on a dense screen", Part::Feet, {100, 0}, 0.75f, false, {.feet = -0.525f}},
        {"nothing selected", Part::None, {300, 300}, 1, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The parameters are static and ApplyDrag adds to them, so each row starts again from 0.5.
        // All five are checked each time, which also catches a drag that leaks into another part's
        // parameter.
        RagdollManager::backAlpha = 0.5f;
        RagdollManager::handsAlpha = {0.5f, 0.5f};
        RagdollManager::feetAlpha = 0.5f;
        BeltManager::alpha = 0.5f;
        RagDollGUI::ApplyDrag(c.part, c.axis, c.k, c.scenarioA);
        EXPECT_NEAR(RagdollManager::backAlpha, 0.5f + c.delta.back, 1e-5f);
        EXPECT_NEAR(RagdollManager::handsAlpha.x, 0.5f + c.delta.handsX, 1e-5f);
        EXPECT_NEAR(RagdollManager::handsAlpha.y, 0.5f + c.delta.handsY, 1e-5f);
        EXPECT_NEAR(RagdollManager::feetAlpha, 0.5f + c.delta.feet, 1e-5f);
        EXPECT_NEAR(BeltManager::alpha, 0.5f + c.delta.belt, 1e-5f);
    }
}

// ApplyDrag only adds: 0.9 + 100 * 0.005 is 1.4, and 0.1 - 100 * 0.007 is -0.6. Whoever uses the
// parameters after a drag has to expect values outside 0 to 1.
TEST(HandleMathTest, DragsAreNotClampedHere) {
    BeltManager::alpha = 0.9f;
    RagDollGUI::ApplyDrag(Part::Belt, {100, 0}, 1, true);
    EXPECT_NEAR(BeltManager::alpha, 1.4f, 1e-5f);
    RagdollManager::feetAlpha = 0.1f;
    RagDollGUI::ApplyDrag(Part::Feet, {100, 0}, 1, true);
    EXPECT_NEAR(RagdollManager::feetAlpha, -0.6f, 1e-5f);
}

TEST(HandleMathTest, NamesOfTheHandles) {
    EXPECT_EQ(RagDollGUI::HandleName(Part::Hands), "Hands");
    EXPECT_EQ(RagDollGUI::HandleName(Part::Head), "Head");
    EXPECT_EQ(RagDollGUI::HandleName(Part::Feet), "Feet");
    EXPECT_EQ(RagDollGUI::HandleName(Part::Belt), "Belt");
    EXPECT_EQ(RagDollGUI::HandleName(Part::None), "");
}
