/*
 * Converts between twips and pixels by scaling with the logical DPI over 96 and dividing by 15.
 * The one-argument helpers use the primary screen's DPI.
 */
#include "ui/twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace velmora::ui {

int TwipsToPixels(int twips, double logicalDpi) {
    // At 96 dpi, 1440 twips give 1440 * 96 / 96 / 15 = 96 pixels; at 144 dpi they give 144.
    return static_cast<int>(std::lround(twips * logicalDpi / 96.0 / 15.0));
}

int PixelsToTwips(int pixels, double logicalDpi) {
    return static_cast<int>(std::lround(pixels * 15.0 * 96.0 / logicalDpi));
}

double ScreenLogicalDpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInch() : 96.0;
}

int Twips(int twips) {
    return TwipsToPixels(twips, ScreenLogicalDpi());
}

QRect TwipsRect(int left, int top, int width, int height) {
    // Edges are converted, not sizes, so neighbouring controls that touch in twips
    // still touch in pixels.
    const int l = Twips(left), t = Twips(top);
    return QRect(l, t, Twips(left + width) - l, Twips(top + height) - t);
}

QSize TwipsSize(int width, int height) {
    return QSize(Twips(width), Twips(height));
}

int TwipsOf(int pixels) {
    return PixelsToTwips(pixels, ScreenLogicalDpi());
}

} // namespace velmora::ui
