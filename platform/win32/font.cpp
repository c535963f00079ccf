// The personality's font: DejaVu Sans loaded once through FreeType, its printable ASCII
// glyphs rendered once into coverage bitmaps, and text blended from them. Everything is
// computed in software, so every backend shows the same pixels.
#include <algorithm>
#include <cstdio>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "win32/w32_font.h"

namespace {

// Renders the printable ASCII glyphs once, then measures and blends text from those stored
// bitmaps. Everything reaches the font through w32_font, which loads it on first use, so no
// start-up call is needed. Measuring and drawing add up the same whole-pixel advances, so a
// measured width matches where the pen ends. If loading fails, widths are 0 and no text is drawn,
// but w32_canvas_fill still works because it needs no font.
constexpr char kFirstChar = ' ';
constexpr char kLastChar = '~';
constexpr int kGlyphCount = kLastChar - kFirstChar + 1;

struct W32FontGlyph {
    int left;                       // from the pen to the bitmap's first column
    int top;                        // from the baseline up to the bitmap's first row
    int width, rows;                // bitmap size, pixels
    int advance;                    // pen step, whole pixels
    std::vector<uint8_t> coverage;  // rows * width, 0..255
};

// The glyphs may be used only when loaded is true: a load that fails partway can leave the metrics
// and some glyphs filled in.
struct W32Font {
    bool loaded = false;
    int ascent = 0;                 // pixels above the baseline
    int descent = 0;                // pixels below it
    W32FontGlyph glyphs[kGlyphCount];
};

bool w32_font_load(W32Font& font)
{
    FT_Library library;
    if (FT_Init_FreeType(&library) != 0)
        return false;
    FT_Face face = nullptr;
    bool ok = FT_New_Face(library, W32_FONT_FILE, 0, &face) == 0;
    if (ok && FT_Set_Pixel_Sizes(face, 0, W32_FONT_PIXELS) == 0) {
        // FreeType gives these in 1/64 pixel, hence the shift by 6. Its descender is negative
        // below the baseline, so the sign is turned: -256 becomes 4.
        font.ascent = (int)(face->size->metrics.ascender >> 6);
        font.descent = (int)(-face->size->metrics.descender >> 6);
        for (int i = 0; i < kGlyphCount && ok; i++) {
            ok = FT_Load_Char(face, (FT_ULong)(kFirstChar + i), FT_LOAD_RENDER) == 0;
            if (!ok)
                break;
            // The face has a single slot that the next FT_Load_Char overwrites, so the metrics and
            // bitmap are copied out on each pass.
            const FT_GlyphSlot slot = face->glyph;
            W32FontGlyph& g = font.glyphs[i];
            g.left = slot->bitmap_left;
            g.top = slot->bitmap_top;
            g.width = (int)slot->bitmap.width;
            g.rows = (int)slot->bitmap.rows;
            // Adding 32, half a pixel in 1/64 units, rounds to the nearest pixel: 475 gives 7 and
            // 490 gives 8.
            g.advance = (int)((slot->advance.x + 32) >> 6);
            g.coverage.resize((size_t)g.width * g.rows);
            // Source rows are pitch bytes apart, which may be more than the width; the copy drops
            // that padding. The space has no rows and keeps only its advance.
            for (int y = 0; y < g.rows; y++)
                std::copy_n(slot->bitmap.buffer + (ptrdiff_t)y * slot->bitmap.pitch, g.width,
                            g.coverage.begin() + (ptrdiff_t)y * g.width);
        }
    } else {
        ok = false;
    }
    // The face must go before the library, which frees any faces it still owns.
    if (face)
        FT_Done_Face(face);
    FT_Done_FreeType(library);
    return ok;
}

const W32Font& w32_font()
{
    static W32Font font;
    static bool tried = false;
    if (!tried) {
        // Set before loading, so a failure is reported once and not retried at every call.
        tried = true;
        font.loaded = w32_font_load(font);
        if (!font.loaded)
            std::fprintf(stderr, "win32: cannot load the font %s: text is not drawn\n",
                         W32_FONT_FILE);
    }
    return font;
}

const W32FontGlyph* w32_font_glyph(char c)
{
    const W32Font& font = w32_font();
    if (!font.loaded)
        return nullptr;
    // Bytes above ASCII are negative where char is signed and above '~' where it is not; either
    // way they become '?', one for each byte of a multibyte character.
    if (c < kFirstChar || c > kLastChar)
        c = '?';
    return &font.glyphs[c - kFirstChar];
}

uint32_t w32_blend(uint32_t under, uint32_t over, int coverage)
{
    uint32_t result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int a = (int)((under >> shift) & 0xFF), b = (int)((over >> shift) & 0xFF);
        // Adding 127 rounds to nearest: 200 under 100 at coverage 64 gives (38200 + 6400 + 127) /
        // 255 = 175. Coverage 0 and 255 return the two inputs exactly.
        result |= (uint32_t)((a * (255 - coverage) + b * coverage + 127) / 255) << shift;
    }
    return result;
}

}  // namespace

int w32_font_ascent(void)
{
    return w32_font().ascent;
}

int w32_font_line_height(void)
{
    return w32_font().ascent + w32_font().descent;
}

// Counts exactly length bytes and does not stop at a terminator; with length 0 the text is not
// read.
int w32_font_text_width(const char* text, int length)
{
    int width = 0;
    for (int i = 0; i < length; i++)
        if (const W32FontGlyph* g = w32_font_glyph(text[i]))
            width += g->advance;
    return width;
}

void w32_font_draw(W32Canvas& canvas, int64_t x, int64_t y, const char* text, int length,
                   uint32_t xrgb)
{
    const int64_t baseline = y + w32_font_ascent();
    int64_t pen = x;
    for (int i = 0; i < length && pen < canvas.clip.right; i++) {
        const W32FontGlyph* g = w32_font_glyph(text[i]);
        // A glyph is missing only when the font did not load, so the rest of the text would fail
        // too.
        if (!g)
            return;
        const int64_t left = pen + g->left, top = baseline - g->top;
        const int64_t x0 = std::max<int64_t>(left, canvas.clip.left);
        const int64_t x1 = std::min<int64_t>(left + g->width, canvas.clip.right);
        const int64_t y0 = std::max<int64_t>(top, canvas.clip.top);
        const int64_t y1 = std::min<int64_t>(top + g->rows, canvas.clip.bottom);
        for (int64_t py = y0; py < y1; py++)
            for (int64_t px = x0; px < x1; px++) {
                // Indexed from the unclipped corner, so a cut glyph keeps its shape: with left =
                // -3 and the clip at 0, the first pixel drawn comes from column 3.
                const int c = g->coverage[(size_t)((py - top) * g->width + (px - left))];
                if (c == 0)
                    continue;
                uint32_t& pixel = canvas.pixels[py * canvas.width + px];
                pixel = c == 255 ? xrgb : w32_blend(pixel, xrgb, c);
            }
        pen += g->advance;
    }
}

void w32_canvas_fill(W32Canvas& canvas, int64_t left, int64_t top, int64_t right, int64_t bottom,
                     uint32_t xrgb)
{
    const int64_t x0 = std::max<int64_t>(left, canvas.clip.left);
    const int64_t y0 = std::max<int64_t>(top, canvas.clip.top);
    const int64_t x1 = std::min<int64_t>(right, canvas.clip.right);
    const int64_t y1 = std::min<int64_t>(bottom, canvas.clip.bottom);
    // The x0 < x1 test matters when the rectangle lies outside the clip: std::fill needs its start
    // not to be past its end.
    for (int64_t y = y0; y < y1 && x0 < x1; y++)
        std::fill(canvas.pixels + y * canvas.width + x0, canvas.pixels + y * canvas.width + x1,
                  xrgb);
}
