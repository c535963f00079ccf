// The compiled-in data: glyph tables, font image and window blobs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "text/glyphon_internal.h"

namespace {

// Characters with a glyph in both fonts: codes 1 to 4, letters, digits and these signs.
const std::string kGlyphChars = std::string("\x01\x02\x03\x04") +
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789" + "!\"$%&'()*+,-./:;=?@\\_";

int Texels(float f) { return int(std::lround(f * 256)); }

TEST(GlyphonData, TellingEntriesOfTheGlyphTables)
{
    struct Case { const GlyphonFont* font; char c; int u, v, w; };
    const Case cases[] = {
        {&GlyphonLargeFont, 'A', 1, 136, 24},  {&GlyphonLargeFont, 'W', 24, 76, 32},
        {&GlyphonLargeFont, 'm', 206, 196, 27}, {&GlyphonLargeFont, '%', 224, 256, 29},
        {&GlyphonSmallFont, 'A', 2, 12, 7},    {&GlyphonSmallFont, 'I', 67, 12, 5},
        {&GlyphonSmallFont, '%', 129, 42, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.c));
        unsigned char i = (unsigned char)c.c;
        EXPECT_EQ(Texels(c.font->u[i]), c.u);
        EXPECT_EQ(Texels(c.font->v[i]), c.v);
        EXPECT_EQ(Texels(c.font->w[i]), c.w);
    }
    // Values are texels / 256 rounded half up to four decimals.
    EXPECT_FLOAT_EQ(GlyphonLargeFont.w['A'], 0.0938f);
    EXPECT_FLOAT_EQ(GlyphonLargeFont.w['l'], 0.0273f);
    EXPECT_FLOAT_EQ(GlyphonLargeFont.v['A'], 0.5313f);
}

TEST(GlyphonData, ExactlyTheListedCharactersHaveGlyphs)
{
    for (const GlyphonFont* font : {&GlyphonLargeFont, &GlyphonSmallFont}) {
        for (int c = 0; c < 256; ++c) {
            SCOPED_TRACE(c);
            bool listed = c != 0 && kGlyphChars.find(char(c)) != std::string::npos;
            EXPECT_EQ(font->w[c] > 0, listed);
            if (!listed) {
                EXPECT_TRUE(font->u[c] == 0 && font->v[c] == 0);
            }
        }
    }
}

// Every glyph rectangle lies inside the texture, holds ink, and touches no other glyph
// (bilinear filtering would bleed a neighbour into it).
TEST(GlyphonData, GlyphsLieApartInsideTheImageAndHoldInk)
{
    struct FontCase { const GlyphonFont* font; int rows; };
    for (const FontCase& f : {FontCase{&GlyphonLargeFont, 29}, FontCase{&GlyphonSmallFont, 12}}) {
        for (unsigned char a : kGlyphChars) {
            SCOPED_TRACE(int(a));
            int u = Texels(f.font->u[a]), v = Texels(f.font->v[a]), w = Texels(f.font->w[a]);
            ASSERT_GE(u, 0);
            ASSERT_LE(u + w, 256);
            for (unsigned char b : kGlyphChars) {
                if (a == b || Texels(f.font->v[b]) != v)
                    continue;
                int ub = Texels(f.font->u[b]), wb = Texels(f.font->w[b]);
                EXPECT_TRUE(u + w <= ub || ub + wb <= u) << "overlaps " << int(b);
            }
            // Texture row r is image row r + 1; the glyph spans the rows below v.
            int ink = 0;
            for (int r = v - f.rows - 1; r < v; ++r)
                for (int x = u; x < u + w; ++x)
                    if (r + 1 < 256)
                        ink += GlyphonFontImage[(r + 1) * 256 + x];
            EXPECT_GT(ink, 255);
        }
    }
}

TEST(GlyphonData, WindowBlobsHaveTheirHeaderAndStoredTexels)
{
    auto texel = [](int blob, int storedRow, int col) {
        const unsigned char* p = GlyphonWindowBlobs[blob] + 16 + 2 * (storedRow * 16 + col);
        return p[0] | (p[1] << 8);
    };
    const unsigned char header[16] = {'Q', 'T', 'E', 'X', 8, 2, 0, 0, 2, 9, 0, 0, 16, 0, 16, 0};
    for (int b = 0; b < 4; ++b) {
        SCOPED_TRACE(b + 1);
        EXPECT_EQ(std::memcmp(GlyphonWindowBlobs[b], header, 16), 0);
    }
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(texel(1, i / 16, i % 16), 0x2FFF);
        EXPECT_EQ(texel(3, i / 16, i % 16), 0x0FFF);
    }
    EXPECT_EQ(texel(0, 8, 8), 0x2FFF);   // translucent white centre
    EXPECT_EQ(texel(2, 8, 8), 0x0FFF);   // opaque white centre
    EXPECT_EQ(texel(0, 5, 8), 0x1CCC);   // inner edge of the ring
    EXPECT_EQ(texel(2, 5, 8), 0x0CCC);
    // The last stored row is the top of the picture: lit from the top left, so the top
    // and left edges are lighter than the bottom and right edges.
    for (int b : {0, 2}) {
        int top = texel(b, 15, 8) & 0xF, bottom = texel(b, 0, 8) & 0xF;
        int left = texel(b, 8, 0) & 0xF, right = texel(b, 8, 15) & 0xF;
        EXPECT_GT(top, bottom);
        EXPECT_GT(left, right);
        EXPECT_EQ(texel(b, 0, 8) >> 12, 0);   // the ring is opaque
    }
}

}   // namespace
