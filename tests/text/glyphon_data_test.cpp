// The compiled-in data: glyph tables, font image and window blobs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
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

// The widths fix every text length and window size, and the bands place each glyph.
TEST(GlyphonData, WidthsBandsAndRoundingOfEveryGlyph)
{
    struct Row { int texels; const char* chars; };
    const Row largeWidths[] = {
        {5, ","}, {6, "!'.:;Ii"}, {7, "l"}, {9, ")"}, {10, "(-_j"}, {11, "+/\\"}, {12, "1rt"},
        {13, "*f"}, {14, "\""}, {16, "z"}, {17, "023789Jaceknsu"}, {18, "$56=Fdhq"},
        {19, "4ELbgpvxy"}, {20, "?HNPSo"}, {21, "BTUXZ"}, {22, "\x03" "CDKR"}, {23, "\x01&VY"},
        {24, "\x02" "AGO"}, {25, "@MQ"}, {27, "mw"}, {29, "%"}, {31, "\x04"}, {32, "W"},
    };
    const Row smallWidths[] = {
        {3, "'"}, {4, ",.:;"}, {5, "!()Ij"}, {6, "\x01\x04" "1"}, {8, "&*4MNWYmw"}, {9, "%@_"},
    };
    const Row largeBands[] = {
        {76, "VWXYZ@\x01\x02\x03\x04"}, {106, "LMNOPQRSTU"}, {136, "ABCDEFGHIJK"},
        {166, "nopqrstuvwxyz"}, {196, "abcdefghijklm"}, {226, "0123456789_+\\&"},
        {256, ".,\"-():;=*/?!'$%"},
    };
    const Row smallBands[] = {
        {12, "ABCDEFGHIJKLMNOPQRSTUVWXYZ@\x01\x02\x03\x04"}, {27, "abcdefghijklmnopqrstuvwxyz"},
        {42, ".,\"-():;=*/?!'$%0123456789_+\\&"},
    };
    auto lookup = [](const auto& rows, unsigned char c, int otherwise) {
        for (const Row& r : rows)
            if (std::strchr(r.chars, c))
                return r.texels;
        return otherwise;
    };
    for (unsigned char c : kGlyphChars) {
        SCOPED_TRACE(int(c));
        EXPECT_EQ(Texels(GlyphonLargeFont.w[c]), lookup(largeWidths, c, 0));
        EXPECT_EQ(Texels(GlyphonSmallFont.w[c]), lookup(smallWidths, c, 7));
        EXPECT_EQ(Texels(GlyphonLargeFont.v[c]), lookup(largeBands, c, 0));
        EXPECT_EQ(Texels(GlyphonSmallFont.v[c]), lookup(smallBands, c, 0));
    }
    // Each band holds its characters from left to right in the listed order.
    struct FontBands { const GlyphonFont* font; const Row* bands; size_t count; };
    for (const FontBands& f : {FontBands{&GlyphonLargeFont, largeBands, std::size(largeBands)},
                               FontBands{&GlyphonSmallFont, smallBands, std::size(smallBands)}}) {
        for (size_t b = 0; b < f.count; ++b) {
            const unsigned char* p = (const unsigned char*)f.bands[b].chars;
            for (; p[1]; ++p)
                EXPECT_LT(f.font->u[p[0]], f.font->u[p[1]])
                    << f.bands[b].chars << " at " << int(p[1]);
        }
    }
    // Every value is a whole number of texels / 256, rounded half up to four decimals.
    for (const GlyphonFont* font : {&GlyphonLargeFont, &GlyphonSmallFont}) {
        for (const float* table : {font->u, font->v, font->w}) {
            for (int c = 0; c < 256; ++c) {
                const int t = Texels(table[c]);
                EXPECT_FLOAT_EQ(table[c], float((t * 625 + 8) / 16) / 10000) << c;
            }
        }
    }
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
