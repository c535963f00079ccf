// Fuzz target: Glyphon's text windows without a device: creation, appends that wrap, cut
// and scroll, clearing, titles, flags and auto-size, string measuring and the quads of a
// line, over every byte value.
//
// Input: a header (columns, rows, how the window is made), then operations, each an
// opcode byte and its operands; texts are a length byte and that many bytes.
//
// Beyond the sanitizers it checks after every operation that each line of the text buffer
// ends within its line, that nothing is stored past the last line, that the cursor stays
// in the buffer, that sizes stay finite and that measured widths are finite and non-negative.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "text/glyphon_internal.h"

namespace {

// Column counts stay in the range windows are made with, apart from counts so large that
// the text buffer cannot be held, which must be refused.
constexpr DWORD kMaxColumns = 511;

const float kScales[] = {0.5f, 1.0f, 0.6f, 2.0f, 0.01f, 0.0f, -1.0f, -0.5f};

struct Reader {
    const uint8_t* p;
    const uint8_t* end;

    bool empty() const { return p == end; }
    uint8_t byte() { return p < end ? *p++ : 0; }
    float scale() { return kScales[byte() % (sizeof kScales / sizeof kScales[0])]; }
    // Percent of the screen, -50 to 205 in steps of one.
    float percent() { return float(byte()) - 50.0f; }
    std::string text()
    {
        const size_t n = std::min<size_t>(byte(), size_t(end - p));
        std::string s(reinterpret_cast<const char*>(p), n);
        p += n;
        return s;
    }
};

void CheckMeasures(float fScale, const std::string& text)
{
    const float fWidth = GlyphonMeasureString(fScale, text.c_str());
    const float fLength = GlyphonGetLength(fScale, text.c_str());
    FUZZ_CHECK(std::isfinite(fWidth) && fWidth >= 0, "width %g", fWidth);
    FUZZ_CHECK(std::isfinite(fLength) && fLength >= 0, "length %g", fLength);
    const std::string head = text.substr(0, text.size() / 2);
    FUZZ_CHECK(GlyphonMeasureString(fScale, head.c_str()) <= fWidth,
               "a part is wider than the whole");
}

// The quads of a text, into a buffer of exactly one quad per character as the window
// buffers are sized.
void CheckQuads(float fScale, const std::string& text)
{
    const size_t nChars = strnlen(text.c_str(), GLYPHON_MAX_QUADS);
    std::vector<BYTE> vertices(std::max<size_t>(nChars, 1) * GLYPHON_QUAD_BYTES);
    const int nVertices =
        GlyphonBuildTextQuads(0, 10, 20, fScale, 0xFFFFFFFF, text.c_str(), vertices.data());
    FUZZ_CHECK(nVertices >= 0 && size_t(nVertices) <= 4 * nChars, "%d vertices for %zu characters",
               nVertices, nChars);
    for (int i = 0; i < nVertices; ++i) {
        GlyphonVertex v;
        std::memcpy(&v, vertices.data() + size_t(i) * sizeof v, sizeof v);
        FUZZ_CHECK(std::isfinite(v.fScreenX) && std::isfinite(v.fScreenY) &&
                       std::isfinite(v.fTu) && std::isfinite(v.fTv),
                   "vertex %d is not finite", i);
    }
}

void CheckWindow(int nWin)
{
    const TextWindow& win = TextWindows[nWin];
    if (!(win.dwFlags & GLYPHON_WF_IN_USE) || !win.pszText)
        return;
    const size_t W = win.dwLineSize;
    const size_t L = win.dwLines;
    const size_t nAllocated = (W + 1) * (L + 2);
    FUZZ_CHECK(win.dwCursor <= L * W, "cursor %u past %zu lines of %zu", win.dwCursor, L, W);
    for (size_t i = 0; i < L; ++i)
        FUZZ_CHECK(std::memchr(win.pszText + i * W, 0, W) != nullptr, "line %zu has no end", i);
    for (size_t i = L * W; i < nAllocated; ++i)
        FUZZ_CHECK(win.pszText[i] == 0, "byte %zu stored past the last line", i);
    FUZZ_CHECK(std::isfinite(win.fWidth) && std::isfinite(win.fHeight), "size %g x %g",
               win.fWidth, win.fHeight);
}

void CheckLineMeasures(int nWin)
{
    const TextWindow& win = TextWindows[nWin];
    for (size_t i = 0; win.pszText && i < win.dwLines; ++i)
        CheckMeasures(win.fTextScale, win.pszText + i * win.dwLineSize);
}

int CreateWindow(Reader& in)
{
    const uint8_t how = in.byte();
    const DWORD dwColumns = (in.byte() | DWORD(how & 1) << 8) % (kMaxColumns + 1);
    if (how & 2) {
        // A help window: a title, a text or both, printed literally and auto-sized.
        const std::string title = in.text();
        const std::string text = in.text();
        const float fX = in.percent();
        const float fY = in.percent();
        return GlyphonCreateTextWindow(fX, fY, dwColumns,
                                       (how & 4) ? title.c_str() : nullptr,
                                       (how & 8) ? text.c_str() : nullptr);
    }
    // Up to 255 + 200 rows: more than the line arrays hold are cut to 255.
    const DWORD dwRows = in.byte() + ((how & 4) ? 200 : 0);
    if (how & 16) {
        const int nWin = GlyphonCreateWindow(0xFFFFFFFFu - dwColumns % 4, dwRows);
        FUZZ_CHECK(nWin == 0, "a window of %u columns was made", 0xFFFFFFFFu - dwColumns % 4);
        return nWin;
    }
    return GlyphonCreateWindow(dwColumns, dwRows);
}

void RunOperation(int nWin, Reader& in)
{
    switch (in.byte() % 8) {
    case 0: {
        const std::string text = in.text();
        GlyphonWindowWrite(nWin, text.c_str());
        CheckQuads(TextWindows[nWin].fTextScale, text);
        FUZZ_CHECK(TextWindows[nWin].bNeedsUpdate, "a print left the window unmarked");
        break;
    }
    case 1: {
        const std::string text = in.text();
        GlyphonWindowPrint(nWin, "%s", text.c_str());
        break;
    }
    case 2:
        GlyphonClearWindow(nWin);
        break;
    case 3:
        GlyphonSetWindowFlags(nWin, in.byte());
        break;
    case 4:
        GlyphonAdjustWindowSize(nWin, in.byte() % 3);
        break;
    case 5: {
        const float fScale = in.scale();
        float fGeometry[4];
        for (float& f : fGeometry)
            f = in.percent();
        GlyphonSetWindow(nWin, 0xE02030FF, 0xFFFFFFFF, fScale, fGeometry[0], fGeometry[1],
                         fGeometry[2], fGeometry[3]);
        break;
    }
    case 6: {
        const float fScale = in.scale();
        const std::string left = in.text();
        const std::string right = in.text();
        GlyphonSetWindowTitle(nWin, 0xE02020B0, fScale, 0xFFFFFF30, left.c_str(), 0xFFFFFF30,
                              (in.byte() & 1) ? right.c_str() : nullptr);
        CheckMeasures(fScale, left);
        break;
    }
    default: {
        // A line as the window's body would draw it, at another screen scale.
        Glyphon.fScreenScaleX = Glyphon.fScreenScaleY = 0.25f * (1 + in.byte() % 8);
        const float fScale = in.scale();
        CheckQuads(fScale, in.text());
        break;
    }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzTakeDebugLines();
    Reader in{data, data + size};
    Glyphon.fScreenScaleX = Glyphon.fScreenScaleY = 1.0f;
    const int nWin = CreateWindow(in);
    if (nWin > 0) {
        CheckWindow(nWin);
        while (!in.empty()) {
            RunOperation(nWin, in);
            CheckWindow(nWin);
        }
        CheckLineMeasures(nWin);
    }
    GlyphonDeleteAllWindows();
    return 0;
}
