// The bitmap font of the GDI subset.
#pragma once

constexpr int W32_FONT_ROWS = 9;        // glyph rows: 7 above the baseline, 2 below
constexpr int W32_FONT_SCALE = 2;       // screen pixels per font pixel
constexpr int W32_FONT_CELL_ROWS = 11;  // a text line: one blank row above and below
constexpr int W32_FONT_GAP = 1;         // blank columns after each glyph

struct W32Glyph {
    char character;
    const char* rows[W32_FONT_ROWS];    // '#' inked, '.' blank; all rows equally wide
};

// The glyph of a printable ASCII character; '?' for anything else.
const W32Glyph* w32_font_glyph(char c);
