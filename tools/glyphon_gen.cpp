// Generator of Glyphon's compiled-in data: rasterises the letters, digits and signs of
// two fonts with FreeType into a 256 x 256 coverage image, draws the special glyphs
// itself, computes the glyph tables and builds the four window-texture blobs. Writes
// text/glyphon_data.cpp. Run by hand through `make generate`; the output is committed.
//
// Usage: glyphon_gen <large font .ttf> <small font .ttf> <output .cpp> [preview .pgm]
//
// Sections:
//   [SECTION] Glyph layout
//   [SECTION] Coverage canvas and shapes
//   [SECTION] Font glyphs
//   [SECTION] Special glyphs
//   [SECTION] Window textures
//   [SECTION] Output

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// [SECTION] Glyph layout

namespace {

constexpr int kSize = 256;

struct Band {
    int v;                  // reference line in texels
    std::string chars;      // characters from left to right
};

// A glyph whose left edge is fixed; the others in its band are spread around it.
struct Anchor {
    char c;
    int u;
};

struct FontLayout {
    const char* name;
    std::vector<Band> bands;
    std::vector<Anchor> anchors;
    int boxRows;            // glyph box height in texels
    int boxBottom;          // box bottom row = v - boxBottom
    int baseline;           // baseline row above the box bottom
    int firstU;             // left edge of the first glyph in a band
};

// Large-font widths in texels, by character.
int LargeWidth(unsigned char c)
{
    struct { int w; const char* chars; } table[] = {
        {5, ","}, {6, "!'.:;Ii"}, {7, "l"}, {9, ")"}, {10, "(-_j"}, {11, "+/\\"},
        {12, "1rt"}, {13, "*f"}, {14, "\""}, {16, "z"}, {17, "023789Jaceknsu"},
        {18, "$56=Fdhq"}, {19, "4ELbgpvxy"}, {20, "?HNPSo"}, {21, "BTUXZ"},
        {22, "\x03" "CDKR"}, {23, "\x01&VY"}, {24, "\x02" "AGO"}, {25, "@MQ"}, {27, "mw"},
        {29, "%"}, {31, "\x04"}, {32, "W"},
    };
    for (const auto& row : table)
        if (std::strchr(row.chars, c))
            return row.w;
    return 0;
}

int SmallWidth(unsigned char c)
{
    struct { int w; const char* chars; } table[] = {
        {3, "'"}, {4, ",.:;"}, {5, "!()Ij"}, {6, "\x01\x04" "1"}, {8, "&*4MNWYmw"}, {9, "%@_"},
    };
    for (const auto& row : table)
        if (std::strchr(row.chars, c))
            return row.w;
    return 7;
}

const char kCodes[] = "\x01\x02\x03\x04";

FontLayout LargeLayout()
{
    FontLayout f;
    f.name = "large";
    f.bands = {
        {76, std::string("VWXYZ@") + kCodes},
        {106, "LMNOPQRSTU"},
        {136, "ABCDEFGHIJK"},
        {166, "nopqrstuvwxyz"},
        {196, "abcdefghijklm"},
        {226, "0123456789_+\\&"},
        {256, ".,\"-():;=*/?!'$%"},
    };
    f.anchors = {{'A', 1}, {'V', 1}, {'W', 24}, {'m', 206}, {'%', 224}};
    f.boxRows = 29;
    f.boxBottom = 30;
    f.baseline = 7;
    f.firstU = 1;
    return f;
}

FontLayout SmallLayout()
{
    FontLayout f;
    f.name = "small";
    f.bands = {
        {12, std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ@") + kCodes},
        {27, "abcdefghijklmnopqrstuvwxyz"},
        {42, ".,\"-():;=*/?!'$%0123456789_+\\&"},
    };
    f.anchors = {{'A', 2}, {'I', 67}, {'%', 129}};
    f.boxRows = 12;
    f.boxBottom = 12;
    f.baseline = 3;
    f.firstU = 2;
    return f;
}

struct Placed {
    unsigned char c;
    int u, v, w;            // texels
};

// Places the glyphs of every band: anchored glyphs at their fixed u, the others spread
// evenly between the anchors (or the band's ends), so that neighbours do not touch and
// bilinear filtering does not bleed one glyph into the next.
std::vector<Placed> PlaceGlyphs(const FontLayout& f, int (*width)(unsigned char))
{
    std::vector<Placed> out;
    for (const Band& band : f.bands) {
        const std::string& s = band.chars;
        std::vector<int> u(s.size(), -1);
        for (const Anchor& a : f.anchors) {
            size_t i = s.find(a.c);
            if (i != std::string::npos)
                u[i] = a.u;
        }
        // Segments between fixed points: [start, end) of free glyphs from a left x to a limit.
        size_t i = 0;
        int left = f.firstU;
        while (i < s.size()) {
            if (u[i] >= 0) {
                left = u[i] + width(s[i]);
                ++i;
                continue;
            }
            size_t j = i;
            while (j < s.size() && u[j] < 0)
                ++j;
            int limit = j < s.size() ? u[j] : kSize - 1;
            int sum = 0;
            for (size_t k = i; k < j; ++k)
                sum += width(s[k]);
            int slack = limit - left - sum;
            int gaps = int(j - i) - (i == 0 ? 1 : 0) + (j < s.size() ? 1 : 0);
            if (slack < 0) {
                std::fprintf(stderr, "glyphon_gen: band %d of the %s font overflows\n", band.v,
                             f.name);
                std::exit(1);
            }
            int x = left;
            for (size_t k = i; k < j; ++k) {
                // Gap before glyph k, none before the first glyph of a band: the slack
                // shared out evenly, at most 2 texels; what remains goes before the anchor.
                if (k > 0)
                    x += std::min(slack / std::max(gaps, 1), 2);
                u[k] = x;
                x += width(s[k]);
            }
            left = x;
            i = j;
        }
        for (size_t k = 0; k < s.size(); ++k)
            out.push_back({(unsigned char)s[k], u[k], band.v, width(s[k])});
    }
    return out;
}

// [SECTION] Coverage canvas and shapes

// Texture-space canvas: row r is texture row r (row 0 is sampled at v = 0); a glyph's top
// lies at the higher rows. The font image stores texture row r as image row r + 1.
struct Canvas {
    std::vector<float> cov = std::vector<float>(kSize * kSize, 0.0f);
    void Max(int x, int y, float a)
    {
        if (x < 0 || y < 0 || x >= kSize || y >= kSize)
            return;
        float& c = cov[y * kSize + x];
        c = std::max(c, std::clamp(a, 0.0f, 1.0f));
    }
};

struct P2 {
    float x, y;
};

// A shape drawn in glyph-local units: x to the right, y upwards from the glyph box bottom.
struct Shape {
    std::vector<std::vector<P2>> polygons;   // filled, even-odd
    struct Seg { P2 a, b; float half; };
    std::vector<Seg> strokes;                // lines of the given half width

    bool Inside(float x, float y) const
    {
        bool in = false;
        for (const auto& poly : polygons) {
            for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
                const P2& a = poly[i];
                const P2& b = poly[j];
                if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
                    in = !in;
            }
        }
        if (in)
            return true;
        for (const Seg& s : strokes) {
            float dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
            float len2 = dx * dx + dy * dy;
            float t =
                len2 > 0 ? std::clamp(((x - s.a.x) * dx + (y - s.a.y) * dy) / len2, 0.0f, 1.0f) : 0;
            float ex = s.a.x + t * dx - x, ey = s.a.y + t * dy - y;
            if (ex * ex + ey * ey <= s.half * s.half)
                return true;
        }
        return false;
    }
    void Line(P2 a, P2 b, float width) { strokes.push_back({a, b, width / 2}); }
    void Box(float x0, float y0, float x1, float y1, float width)
    {
        Line({x0, y0}, {x1, y0}, width);
        Line({x1, y0}, {x1, y1}, width);
        Line({x1, y1}, {x0, y1}, width);
        Line({x0, y1}, {x0, y0}, width);
    }
    void Fill(std::vector<P2> poly) { polygons.push_back(std::move(poly)); }
};

// Rasterises a shape into the glyph cell with 8 x 8 samples per texel.
void DrawShape(Canvas& canvas, const Shape& shape, int u, int bottom, int w, int rows)
{
    constexpr int kSub = 8;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < w; ++x) {
            int hits = 0;
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx)
                    hits += shape.Inside(x + (sx + 0.5f) / kSub, y + (sy + 0.5f) / kSub);
            canvas.Max(u + x, bottom + y, hits / float(kSub * kSub));
        }
    }
}

// [SECTION] Font glyphs

// Renders character c with FreeType, squeezed or stretched across so its advance fills
// the cell, its ink centred in the cell with a texel of air on each side where it fits.
void DrawFontGlyph(FT_Face face, Canvas& canvas, unsigned char c, int u, int bottom, int w,
                   int rows, int baseline)
{
    FT_Set_Transform(face, nullptr, nullptr);
    if (FT_Load_Char(face, c, FT_LOAD_NO_HINTING)) {
        std::fprintf(stderr, "glyphon_gen: no glyph for '%c'\n", c);
        std::exit(1);
    }
    double advance = face->glyph->advance.x / 64.0;
    double k = std::clamp(w / std::max(advance, 1.0), 0.55, 1.15);
    for (int attempt = 0; attempt < 8; ++attempt) {
        FT_Matrix m = {FT_Fixed(k * 65536), 0, 0, 0x10000};
        FT_Set_Transform(face, &m, nullptr);
        if (FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT)) {
            std::fprintf(stderr, "glyphon_gen: cannot render '%c'\n", c);
            std::exit(1);
        }
        int inkWidth = int(face->glyph->bitmap.width);
        int room = w > 4 ? w - 2 : w;
        if (inkWidth <= room)
            break;
        k *= double(room) / inkWidth;
    }
    const FT_Bitmap& bm = face->glyph->bitmap;
    int x0 = (w - int(bm.width)) / 2;
    for (unsigned i = 0; i < bm.rows; ++i) {
        int row = bottom + baseline + face->glyph->bitmap_top - int(i) - 1;
        if (row < bottom || row >= bottom + rows)
            continue;
        for (unsigned j = 0; j < bm.width; ++j) {
            int x = x0 + int(j);
            if (x < 0 || x >= w)
                continue;
            canvas.Max(u + x, row, bm.buffer[i * bm.pitch + j] / 255.0f);
        }
    }
}

// [SECTION] Special glyphs

// The large font's symbols: '$' a solid triangle pointing right, '%' a check mark, '@' a
// closing box, codes 1 and 2 arrows, codes 3 and 4 window-control boxes. The small
// font's codes 1 to 4 are small versions of the arrows and boxes.
bool SpecialShape(bool large, unsigned char c, float w, float base, Shape& s)
{
    float top = large ? base + 18.0f : base + 8.0f;   // cap height
    float mid = (base + top) / 2;
    float pen = large ? 2.6f : 1.2f;
    switch (c) {
    case '$':
        if (!large)
            return false;
        s.Fill({{3, base + 1}, {w - 3, mid}, {3, top - 1}});
        return true;
    case '%':
        if (!large)
            return false;
        s.Line({3.5f, mid}, {10.5f, base + 2.5f}, 4.0f);
        s.Line({10.5f, base + 2.5f}, {w - 3.5f, top + 2}, 4.0f);
        return true;
    case '@':
        if (!large)
            return false;
        s.Box(2.5f, base - 1, w - 2.5f, top + 1, 2.4f);
        s.Line({7, base + 4}, {w - 7, top - 4}, 2.8f);
        s.Line({7, top - 4}, {w - 7, base + 4}, 2.8f);
        return true;
    case 1:
    case 2: {
        bool left = c == 1;
        float tip = left ? 1.5f : w - 1.5f;
        float back = left ? w - 1.5f : 1.5f;
        float head = left ? tip + (mid - base) : tip - (mid - base);
        s.Fill({{tip, mid}, {head, large ? top + 1 : top}, {head, large ? base - 1 : base}});
        float shaft = large ? 3.2f : 1.6f;
        s.Fill(
            {{head, mid - shaft}, {back, mid - shaft}, {back, mid + shaft}, {head, mid + shaft}});
        return true;
    }
    case 3:
        s.Box(1.5f, base - 1, w - 1.5f, top + 1, pen * 0.8f);
        s.Line({5 * pen / 2.6f + 1, base + 2 * pen / 2.6f},
               {w - 5 * pen / 2.6f - 1, base + 2 * pen / 2.6f}, pen);
        return true;
    case 4:
        s.Box(1.5f, base - 1, w - 1.5f, top + 1, pen * 0.8f);
        s.Line({1.5f, top - pen / 2}, {w - 1.5f, top - pen / 2}, pen * 1.6f);
        return true;
    default:
        return false;
    }
}

// [SECTION] Window textures

// Texel as stored in a blob: A4R4G4B4 with the alpha nibble inverted (0 opaque).
uint16_t Stored(int alpha, int grey)
{
    return uint16_t(((15 - alpha) << 12) | (grey << 8) | (grey << 4) | grey);
}

// Builds blob n (1 to 4). Rows are stored with the bottom of the picture first.
std::vector<uint8_t> WindowBlob(int n)
{
    bool bevelled = n == 1 || n == 3;
    bool opaque = n >= 3;
    std::vector<uint8_t> b;
    auto put32 = [&](uint32_t x) {
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(x >> (8 * i)));
    };
    auto put16 = [&](uint16_t x) { b.push_back(uint8_t(x)); b.push_back(uint8_t(x >> 8)); };
    b.insert(b.end(), {'Q', 'T', 'E', 'X'});
    put32(520);
    b.push_back(2);
    b.push_back(9);
    put16(0);
    put16(16);
    put16(16);
    int centreAlpha = opaque ? 15 : 13;
    for (int stored = 0; stored < 16; ++stored) {
        int py = 15 - stored;   // picture row, 0 at the top
        for (int px = 0; px < 16; ++px) {
            int d = std::min({px, py, 15 - px, 15 - py});
            uint16_t t = Stored(centreAlpha, 15);
            if (bevelled && d < 5) {
                // Lit from the top left: those edges run light to mid grey inwards, the
                // bottom and right edges dark to mid grey.
                bool lit = px + py < 15;
                t = Stored(15, lit ? 0xE - 2 * d : 0x1 + d);
            } else if (bevelled && d == 5) {
                t = Stored(opaque ? 15 : 14, 0xC);
            }
            put16(t);
        }
    }
    return b;
}

// [SECTION] Output

// A texel count as texture units rounded half up to four decimals ("0.0938").
std::string Units(int texels)
{
    int tenThousandths = (texels * 625 + 8) / 16;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d.%04df", tenThousandths / 10000, tenThousandths % 10000);
    return buf;
}

void WriteTable(FILE* out, const char* name, const std::vector<Placed>& glyphs)
{
    std::fprintf(out, "const GlyphonFont %s = {\n", name);
    for (int field = 0; field < 3; ++field) {
        std::fprintf(out, "    {   // %c\n", "uvw"[field]);
        for (int c = 0; c < 256; ++c) {
            int texels = 0;
            for (const Placed& p : glyphs)
                if (p.c == c)
                    texels = field == 0 ? p.u : field == 1 ? p.v : p.w;
            std::fprintf(out, "%s%s,%s", c % 8 ? " " : "        ",
                         texels ? Units(texels).c_str() : "0", c % 8 == 7 ? "\n" : "");
        }
        std::fprintf(out, "    },\n");
    }
    std::fprintf(out, "};\n\n");
}

void WriteBytes(FILE* out, const uint8_t* data, size_t n, int perLine)
{
    for (size_t i = 0; i < n; ++i)
        std::fprintf(out, "%s0x%02X,%s", i % perLine ? " " : "    ", data[i],
                     i % perLine == size_t(perLine - 1) ? "\n" : "");
    if (n % perLine)
        std::fprintf(out, "\n");
}

const char* BaseName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

}   // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <large font> <small font> <output .cpp> [preview .pgm]\n",
                     argv[0]);
        return 2;
    }
    FT_Library lib;
    FT_Face large, small;
    if (FT_Init_FreeType(&lib) || FT_New_Face(lib, argv[1], 0, &large) ||
        FT_New_Face(lib, argv[2], 0, &small)) {
        std::fprintf(stderr, "glyphon_gen: cannot open the fonts\n");
        return 1;
    }
    FT_Set_Pixel_Sizes(large, 0, 26);
    FT_Set_Pixel_Sizes(small, 0, 11);

    Canvas canvas;
    FontLayout layouts[2] = {LargeLayout(), SmallLayout()};
    std::vector<Placed> placed[2] = {PlaceGlyphs(layouts[0], LargeWidth),
                                     PlaceGlyphs(layouts[1], SmallWidth)};
    for (int f = 0; f < 2; ++f) {
        const FontLayout& lay = layouts[f];
        for (const Placed& p : placed[f]) {
            int bottom = p.v - lay.boxBottom;
            Shape shape;
            if (SpecialShape(f == 0, p.c, float(p.w), float(lay.baseline), shape))
                DrawShape(canvas, shape, p.u, bottom, p.w, lay.boxRows);
            else
                DrawFontGlyph(f == 0 ? large : small, canvas, p.c, p.u, bottom, p.w, lay.boxRows,
                              lay.baseline);
        }
    }

    // Image row r + 1 holds texture row r; image row 0 and texture row 255 stay empty.
    std::vector<uint8_t> image(kSize * kSize, 0);
    for (int r = 0; r + 1 < kSize; ++r)
        for (int x = 0; x < kSize; ++x)
            image[(r + 1) * kSize + x] = uint8_t(std::lround(canvas.cov[r * kSize + x] * 255));

    FILE* out = std::fopen(argv[3], "w");
    if (!out) {
        std::perror(argv[3]);
        return 1;
    }
    std::fprintf(out, "// Generated by tools/glyphon_gen.cpp from %s and %s; do not edit.\n",
                 BaseName(argv[1]), BaseName(argv[2]));
    std::fprintf(out, "#include \"text/glyphon_data.h\"\n\n");
    WriteTable(out, "GlyphonLargeFont", placed[0]);
    WriteTable(out, "GlyphonSmallFont", placed[1]);
    std::fprintf(out, "const unsigned char GlyphonWindowBlobs[4][GLYPHON_BLOB_SIZE] = {\n");
    for (int n = 1; n <= 4; ++n) {
        std::vector<uint8_t> blob = WindowBlob(n);
        std::fprintf(out, "  {\n");
        WriteBytes(out, blob.data(), blob.size(), 16);
        std::fprintf(out, "  },\n");
    }
    std::fprintf(out, "};\n\n");
    std::fprintf(out, "const unsigned char GlyphonFontImage[GLYPHON_FONT_IMAGE_SIZE * "
                      "GLYPHON_FONT_IMAGE_SIZE] = {\n");
    WriteBytes(out, image.data(), image.size(), 32);
    std::fprintf(out, "};\n");
    if (std::fclose(out)) {
        std::perror(argv[3]);
        return 1;
    }

    if (argc > 4) {
        // Preview with the glyphs upright: texture rows from the top down.
        FILE* pgm = std::fopen(argv[4], "wb");
        if (pgm) {
            std::fprintf(pgm, "P5 %d %d 255\n", kSize, kSize);
            for (int r = kSize - 1; r >= 0; --r)
                for (int x = 0; x < kSize; ++x)
                    std::fputc(int(std::lround(canvas.cov[r * kSize + x] * 255)), pgm);
            std::fclose(pgm);
        }
    }
    FT_Done_Face(large);
    FT_Done_Face(small);
    FT_Done_FreeType(lib);
    return 0;
}
