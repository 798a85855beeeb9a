// Window geometry is kept in twips (1/1440 inch) as the layouts were drawn; this is the
// one place where twips become pixels. 15 twips make a pixel on a 96-dpi screen, and
// the result follows the screen's logical DPI so the layout keeps its size in inches.
#pragma once

#include <QRect>
#include <QSize>

namespace velmora::ui {

// Pixels for a twip length at a given logical DPI, rounded to the nearest pixel.
int TwipsToPixels(int twips, double logicalDpi);

// Twips for a pixel length at a given logical DPI, rounded to the nearest twip.
int PixelsToTwips(int pixels, double logicalDpi);

// The logical DPI of the primary screen (96 when there is none).
double ScreenLogicalDpi();

// Converted with the primary screen's logical DPI.
int Twips(int twips);
QRect TwipsRect(int left, int top, int width, int height);
QSize TwipsSize(int width, int height);
// Pixels back to twips, with the primary screen's logical DPI.
int TwipsOf(int pixels);

} // namespace velmora::ui
