// The data Glyphon compiles into the program: the font coverage image, the glyph tables
// of its two fonts and the four window-texture blobs. Written by tools/glyphon_gen.
#pragma once

constexpr int GLYPHON_FONT_IMAGE_SIZE = 256;   // the font image is 256 x 256 coverage bytes
constexpr int GLYPHON_BLOB_SIZE = 528;         // one QTEX blob: 16-byte header + 16 x 16 texels
constexpr int GLYPHON_BLOB_TEXELS = 16;        // width and height of a window texture

// Glyph table of one font, indexed by the character's byte value, in texture units.
struct GlyphonFont {
    float u[256];   // left edge
    float v[256];   // reference line (the glyph's top on screen, before the bias)
    float w[256];   // width, which is also the advance
};

// Coverage bytes (0 empty, 255 full), 256 rows of 256; a glyph's bottom row comes first.
extern const unsigned char GlyphonFontImage[GLYPHON_FONT_IMAGE_SIZE * GLYPHON_FONT_IMAGE_SIZE];
extern const GlyphonFont GlyphonLargeFont;   // drawn for positive scales
extern const GlyphonFont GlyphonSmallFont;   // drawn for negative scales

// Window textures 1 to 4 as QTEX blobs (index 0 is texture 1): bevelled translucent,
// plain translucent, bevelled opaque, plain opaque.
extern const unsigned char GlyphonWindowBlobs[4][GLYPHON_BLOB_SIZE];
