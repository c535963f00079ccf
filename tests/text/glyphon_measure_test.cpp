// Measuring strings and building their quads (no device needed).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/glyphon_internal.h"

namespace {

TEST(GlyphonMeasure, MeasureStringAndGetLength)
{
    struct Case { float (*fn)(float, const char*); float scale; const char* text; float expected; };
    const Case cases[] = {
        {GlyphonMeasureString, 1.0f, "A", 23.919f},      // 255 x 0.0938
        {GlyphonMeasureString, 0.5f, "10", 16.932f},     // both digits measured as '0'
        {GlyphonMeasureString, -1.0f, "A B", 18.923f},   // two small A and a space of 5
        {GlyphonMeasureString, 2.0f, "  ", 40.0f},       // a space is 10 x scale
        {GlyphonMeasureString, 1.0f, "A\n#<", 23.919f},  // line feed, '#' and no-glyph add 0
        {GlyphonMeasureString, 1.0f, nullptr, 0.0f},
        {GlyphonGetLength, 0.5f, "Modes", 7.578f},
        {GlyphonGetLength, 0.5f, "il", 1.414f},          // 0.4 of it from the thin letters
        {GlyphonGetLength, 0.5f, " 7", 2.656f},          // space and digit count as '0'
        {GlyphonGetLength, -1.0f, "A B", 18.923f},       // small font: virtual units
        {GlyphonGetLength, 1.0f, nullptr, 0.0f},
        // A scale of 0 measures with the small font, as it is drawn.
        {GlyphonMeasureString, 0.0f, "A B", 18.923f},
        {GlyphonGetLength, 0.0f, "A B", 18.923f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_NEAR(c.fn(c.scale, c.text), c.expected, 0.0006f);
    }
}

// Builds text at 640 x 480 (one pixel per virtual unit) and returns its vertices.
std::vector<GlyphonVertex> Build(float fScale, const std::string& text, float fX = 0, float fY = 0)
{
    Glyphon.fScreenScaleX = 1.0f;
    Glyphon.fScreenScaleY = 1.0f;
    std::vector<GlyphonVertex> v(4 * GLYPHON_MAX_QUADS);
    int n = GlyphonBuildTextQuads(0, fX, fY, fScale, 0xFF112233, text.c_str(),
                                  reinterpret_cast<BYTE*>(v.data()));
    v.resize(n);
    return v;
}

TEST(GlyphonQuads, LargeFontGeometryAndTextureRectangle)
{
    auto v = Build(1.0f, "AB", 10, 20);
    ASSERT_EQ(v.size(), 8u);
    EXPECT_NEAR(v[1].fScreenX - v[0].fScreenX, 23.919f, 0.001f);   // the A quad
    EXPECT_NEAR(v[5].fScreenX - v[0].fScreenX, 44.829f, 0.001f);   // A then B
    // Top-left, top-right, bottom-left, bottom-right; line height 27 at scale 1.
    EXPECT_EQ(v[0].fScreenX, 10.0f);
    EXPECT_EQ(v[0].fScreenY, 20.0f);
    EXPECT_EQ(v[1].fScreenY, 20.0f);
    EXPECT_EQ(v[2].fScreenX, 10.0f);
    EXPECT_EQ(v[2].fScreenY, 47.0f);
    EXPECT_EQ(v[3].fScreenY, 47.0f);
    // The texture rectangle: u to u + w, v - bias at the top, height 29/255 below.
    const float vt = GlyphonLargeFont.v['A'] - GLYPHON_LARGE_BIAS;
    EXPECT_FLOAT_EQ(v[0].fTu, GlyphonLargeFont.u['A']);
    EXPECT_FLOAT_EQ(v[0].fTv, vt);
    EXPECT_FLOAT_EQ(v[3].fTu, GlyphonLargeFont.u['A'] + GlyphonLargeFont.w['A']);
    EXPECT_FLOAT_EQ(v[3].fTv, vt - GLYPHON_LARGE_HEIGHT);
    for (const GlyphonVertex& x : v) {
        EXPECT_EQ(x.dwColour, 0xFF112233u);
        EXPECT_EQ(x.fZ, 0.0f);
        EXPECT_EQ(x.fRHW, 1.0f);
    }
}

TEST(GlyphonQuads, DigitsAdvanceByTheWidthOfZero)
{
    auto v = Build(1.0f, "1111");
    ASSERT_EQ(v.size(), 16u);
    for (int g = 0; g < 4; ++g) {
        EXPECT_NEAR(v[4 * g + 1].fScreenX - v[4 * g].fScreenX, 11.96f, 0.001f);
        EXPECT_NEAR(v[4 * g].fScreenX, g * 16.932f, 0.002f);
    }
}

TEST(GlyphonQuads, SpacesLineFeedsAndMissingGlyphs)
{
    const float A = 255 * GlyphonLargeFont.w['A'];
    struct Case { float scale; const char* text; int glyph; float x, y; };
    const Case cases[] = {
        {1.0f, "A A", 1, A + 10, 0},          // space: 10 x scale
        {2.0f, "A#A", 1, 2 * A + 2, 0},       // '#': a thin space of 1 x scale
        {1.0f, "\nA", 0, 0, 27},              // a leading line feed starts the next line
        {1.0f, "AA\n\nA", 2, 0, 54},          // two line feeds: two lines down, back at x
        {1.0f, "A<A", 2, A, 0},               // no glyph: zero width, zero advance
        {-1.0f, "A A\nA", 2, 0, 12},          // small font line height 12
        {-1.0f, "A A", 1, 255 * GlyphonSmallFont.w['A'] + 5, 0},
        {-3.0f, "A#A", 1, 255 * GlyphonSmallFont.w['A'] + 5, 0},   // scale ignored when small
        {0.0f, "A A\nA", 1, 255 * GlyphonSmallFont.w['A'] + 5, 0},  // scale 0: the small font
        {0.0f, "A A\nA", 2, 0, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto v = Build(c.scale, c.text, 0, 0);
        ASSERT_GT(v.size(), size_t(4 * c.glyph));
        EXPECT_NEAR(v[4 * c.glyph].fScreenX, c.x, 0.001f);
        EXPECT_NEAR(v[4 * c.glyph].fScreenY, c.y, 0.001f);
    }
    auto missing = Build(1.0f, "<");
    ASSERT_EQ(missing.size(), 4u);
    EXPECT_EQ(missing[0].fScreenX, missing[1].fScreenX);
    auto zero = Build(0.0f, "A");
    ASSERT_EQ(zero.size(), 4u);
    EXPECT_FLOAT_EQ(zero[0].fTu, GlyphonSmallFont.u['A']);
    EXPECT_FLOAT_EQ(zero[0].fTv, GlyphonSmallFont.v['A'] - GLYPHON_SMALL_BIAS);
}

TEST(GlyphonQuads, ScaledScreenAndLongStrings)
{
    Glyphon.fScreenScaleX = 2.0f;
    Glyphon.fScreenScaleY = 1.5f;
    std::vector<GlyphonVertex> v(8);
    GlyphonBuildTextQuads(0.25f, 10, 10, 1.0f, 0, "AB", reinterpret_cast<BYTE*>(v.data()));
    EXPECT_FLOAT_EQ(v[0].fScreenX, 20.0f);
    EXPECT_FLOAT_EQ(v[0].fScreenY, 15.0f);
    EXPECT_FLOAT_EQ(v[2].fScreenY, 15.0f + 27 * 1.5f);
    EXPECT_NEAR(v[5].fScreenX - v[0].fScreenX, 2 * 44.829f, 0.002f);
    EXPECT_EQ(v[0].fRHW, 0.75f);
    // At most 5000 characters are read.
    EXPECT_EQ(Build(1.0f, std::string(6000, 'A')).size(), size_t(4 * GLYPHON_MAX_QUADS));
}

}   // namespace
