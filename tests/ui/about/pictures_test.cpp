// The built-in pictures come from SVG sources compiled into the program: a resource that
// is missing or fails to draw would leave the logo panels and window icons blank.
#include <gtest/gtest.h>

#include <QImage>
#include <QSet>

#include "ui/pictures.h"

namespace velmora::test {
namespace {

TEST(BuiltInPictures, AreDrawnAtTheSizesAsked) {
    const QImage logo = ui::BuiltInLogo(QSize(300, 100)).toImage();
    ASSERT_EQ(logo.size(), QSize(300, 100));
    QSet<QRgb> colours;
    for (int y = 0; y < logo.height(); y += 4)
        for (int x = 0; x < logo.width(); x += 4)
            colours.insert(logo.pixel(x, y));
    EXPECT_GE(colours.size(), 4) << "a blank or one-colour logo";

    const QIcon icon = ui::BuiltInIcon();
    ASSERT_FALSE(icon.isNull());
    for (int side : {16, 32, 48, 256})
        EXPECT_EQ(icon.pixmap(side, side).size(), QSize(side, side)) << side;
}

} // namespace
} // namespace velmora::test
