// tests/support/layout_check.h — what a player sees, read from the frame's draw list: the text runs
// (glyphs of the glyph page, read back to characters through the glyph cache) and the panels (the
// dark rectangles behind boxes and their frames), checked for text printed over text, text outside
// the panel it belongs to, a word cut at a line's end, a page that begins with a space, a panel
// outside its frame and panels off the screen.
#pragma once

#include <string>
#include <vector>

// The faults of the frame last drawn (its draw list is still in the render arena), one line each.
std::vector<std::string> tst_LayoutFaults();
// No box, menu or panel of the frame is sliding in or out.
bool tst_LayoutSettled();
// The faults of the frame just drawn when it is settled, each added once to `faults` with
// `screen` in front.
void tst_CheckLayout(const char* screen, std::vector<std::string>& faults);
