// Twips become pixels in one place, following the screen's logical DPI.
#include <gtest/gtest.h>

#include "ui/twips.h"
#include "ui/wincolour.h"

namespace velmora::test {
namespace {

TEST(Twips, ScaleWithTheLogicalDpi) {
    struct Case {
        int twips;
        double dpi;
        int pixels;
    } cases[] = {
        {1440, 96, 96},  {1440, 144, 144}, {15, 96, 1}, {7680, 96, 512},
        {6090, 96, 406}, {6090, 120, 508}, {22, 96, 1}, // 1.47 rounds to 1
        {23, 96, 2},                                    // 1.53 rounds to 2
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::TwipsToPixels(c.twips, c.dpi), c.pixels) << c.twips << " @ " << c.dpi;
}

TEST(Twips, PixelsGoBackToTwipsAtTheSameDpi) {
    struct Case {
        int pixels;
        double dpi;
        int twips;
    } cases[] = {{512, 96, 7680}, {508, 120, 6096}, {1, 96, 15}, {1280, 96, 19200}, {3, 144, 30}};
    for (const auto& c : cases) {
        EXPECT_EQ(ui::PixelsToTwips(c.pixels, c.dpi), c.twips) << c.pixels << " @ " << c.dpi;
        EXPECT_EQ(ui::TwipsToPixels(c.twips, c.dpi), c.pixels);
    }
}

TEST(Twips, NeighboursThatTouchInTwipsTouchInPixels) {
    // 22 twips are 1.47 pixels: rounding each size would leave a gap between the two.
    const QRect a = ui::TwipsRect(22, 0, 22, 15);
    const QRect b = ui::TwipsRect(44, 0, 15, 15);
    EXPECT_EQ(a.right() + 1, b.left());
}

TEST(WinColour, RedGreenBlueInTheirBytes) {
    EXPECT_EQ(ui::FromWinColour(255), QColor(255, 0, 0));
    EXPECT_EQ(ui::FromWinColour(65280), QColor(0, 255, 0));
    EXPECT_EQ(ui::FromWinColour(0x123456), QColor(0x56, 0x34, 0x12));
    EXPECT_EQ(ui::ToWinColour(QColor(0x56, 0x34, 0x12)), 0x123456);
}

} // namespace
} // namespace velmora::test
