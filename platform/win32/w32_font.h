// The personality's one font, DejaVu Sans through FreeType, used by the GDI text calls
// and the menus. Glyphs are rendered once, hinted and anti-aliased, for printable ASCII.
#pragma once

#include <cstdint>

#include "win32/win32.h"

constexpr int W32_FONT_PIXELS = 12;     // em size, pixels
constexpr const char* W32_FONT_FILE = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// An XRGB8888 picture to draw into; drawing stays inside `clip`.
struct W32Canvas {
    uint32_t* pixels;               // width * height, rows top to bottom
    int width;                      // pixels
    int height;                     // pixels
    RECT clip;                      // within [0, width) x [0, height)
};

// Metrics of one line of text, pixels: its height is ascent + descent.
int w32_font_ascent(void);
int w32_font_line_height(void);
// Sum of the advances of `length` characters; characters outside printable ASCII
// draw as '?'.
int w32_font_text_width(const char* text, int length);
// Draws text whose line starts at (x, y) (top of the line), blending each glyph's
// coverage over the canvas in `xrgb`.
void w32_font_draw(W32Canvas& canvas, int64_t x, int64_t y, const char* text, int length,
                   uint32_t xrgb);
// Fills [left, right) x [top, bottom), clipped to the canvas.
void w32_canvas_fill(W32Canvas& canvas, int64_t left, int64_t top, int64_t right,
                     int64_t bottom, uint32_t xrgb);
