// Glyphon text windows: the pool of records and the operations that create, fill,
// configure, size, clear and delete windows. Nothing here touches the device: changes
// mark the window, and the next display rebuilds its vertex buffers.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <windows.h>

#include "text/glyphon_internal.h"

// Keeps each text window as a fixed grid of characters in a static pool, addressed by index.
// Formatted and plain text share one path: WindowAppend checks the record, AppendText places the
// characters, and an auto-sized window is measured again. The cursor carries the write position
// from one call to the next, and bNeedsUpdate carries every visible change to the drawing side. An
// index is good only until its window is deleted, because the next creation may hand it out again.
TextWindow TextWindows[MAX_WINDOWS];

namespace {

// Filled and consumed within one GlyphonWindowPrint call, so two threads must not print at the
// same time, even to different windows.
char szPrintBuffer[GLYPHON_FORMAT_SIZE];   // formatting buffer shared by every window
bool bPoolCleared = false;

// Length of the word that starts at p: up to the next space, line feed or the end.
DWORD WordLength(const char* p, const char* pEnd)
{
    DWORD m = 0;
    while (p + m < pEnd && p[m] != ' ' && p[m] != '\n')
        ++m;
    return m;
}

// Appends n characters at the window's cursor: words wrap at the line end (the space
// before a wrapped word is dropped), a word longer than a line is cut at the line end,
// and the text scrolls up one line when a character arrives below the last line.
void AppendText(TextWindow* pWin, const char* szText, size_t n)
{
    // A line takes W bytes, the last one for its terminator: 10 columns give W = 11, with
    // characters in columns 0 to 9.
    const DWORD W = pWin->dwLineSize;
    const DWORD L = pWin->dwLines;
    const DWORD dwCapacity = (L + 1) * (W + 1);
    // A window without lines or columns has nowhere to put a character.
    if (L == 0 || W < 2 || !pWin->pszText)
        return;
    // One call takes at most this many characters and drops the rest: 2 * 12 = 24 for a window of
    // one line and 10 columns.
    n = std::min<size_t>(n, dwCapacity);
    char* pszText = pWin->pszText;
    // The position comes from the cursor alone. A cursor of L * W gives row L, column 0: a scroll
    // left pending by an earlier call.
    DWORD row = pWin->dwCursor / W;
    DWORD col = pWin->dwCursor % W;
    for (size_t i = 0; i < n; ++i) {
        char c = szText[i];
        if (c == ' ') {
            DWORD m = WordLength(szText + i + 1, szText + n);
            // The space and the word need m + 1 columns before the terminator. With W = 11 and col
            // = 6, a word of 3 fits (6 + 3 + 2 = 11), while a word of 4 gives 12 and moves to the
            // next line.
            if (m + 2 < W && col + m + 2 > W) {
                pszText[pWin->dwCursor] = 0;
                ++row;
                col = 0;
                pWin->dwCursor = row * W;
                continue;
            }
        }
        // The line is full and the cursor stands on its terminator byte, so the character in hand
        // goes to the start of the next row.
        if (col == W - 1) {
            pszText[pWin->dwCursor] = 0;
            ++pWin->dwCursor;
            ++row;
            col = 0;
        }
        // Scrolling waits until a character needs the room, so text that ends in a line feed keeps
        // its top line until the next print. The row is never more than one past the end here, so
        // one scroll is enough.
        if (row >= L) {
            std::memmove(pszText, pszText + W, (L - 1) * W);
            // Characters are stored without a terminator behind them; a partly filled line ends
            // only because the bytes after the cursor are zero. The line freed by the scroll must
            // therefore be cleared.
            std::memset(pszText + (L - 1) * W, 0, W);
            pWin->dwCursor -= W;
            --row;
            col = 0;
        }
        if (c == '\n') {
            pszText[pWin->dwCursor] = 0;
            ++row;
            col = 0;
            pWin->dwCursor = row * W;
        } else {
            if (pWin->dwCursor < dwCapacity) {
                pszText[pWin->dwCursor] = c;
                ++pWin->dwCursor;
            }
            ++col;
        }
    }
}

void WindowAppend(int nWin, const char* szText, size_t n)
{
    TextWindow* pWin = GlyphonWindowRecord(nWin);
    if (!pWin || !(pWin->dwFlags & GLYPHON_WF_IN_USE))
        return;
    pWin->bNeedsUpdate = 1;
    AppendText(pWin, szText, n);
    // Measuring has to follow the append, since the size is taken from the stored lines.
    if (pWin->dwFlags & GLYPHON_WF_AUTO_SIZE)
        GlyphonAdjustWindowSize(nWin, GLYPHON_ADJUST_BOTH);
}

}   // namespace

// A valid index may still name a free record, or record 0, so callers that need a live window test
// GLYPHON_WF_IN_USE themselves.
TextWindow* GlyphonWindowRecord(int nWin)
{
    return nWin >= 0 && nWin < MAX_WINDOWS ? &TextWindows[nWin] : nullptr;
}

// Text and settings stay, so the buffers can be rebuilt from the record. GlyphonReleaseTextures
// uses this on the whole pool, and GlyphonSetTextures later marks every window for update.
void GlyphonReleaseWindowBuffers(TextWindow* pWin)
{
    ReleaseAndClear(pWin->lpTitleLeftVB);
    ReleaseAndClear(pWin->lpTitleRightVB);
    ReleaseAndClear(pWin->lpTitleFrameVB);
    ReleaseAndClear(pWin->lpWindowFrameVB);
    for (IDirect3DVertexBuffer8*& lpVB : pWin->lpLineVB)
        ReleaseAndClear(lpVB);
}

int GlyphonCreateWindow(DWORD dwColumns, DWORD dwRows)
{
    if (!bPoolCleared) {
        for (TextWindow& win : TextWindows) {
            win.dwFlags = 0;
            win.pszText = nullptr;
        }
        bPoolCleared = true;
    }
    // The search starts at 1 because 0 is the failure result.
    int nWin = 1;
    while (nWin < MAX_WINDOWS && (TextWindows[nWin].dwFlags & GLYPHON_WF_IN_USE))
        ++nWin;
    if (nWin == MAX_WINDOWS) {
        OutputDebugStringA("\nGlyphonCreateWindow WARNING: MAX_WINDOWS overflow.\n");
        return 0;
    }
    // The line arrays hold GLYPHON_MAX_LINES lines; a larger request gets that many.
    dwRows = std::min<DWORD>(dwRows, GLYPHON_MAX_LINES);

    TextWindow& win = TextWindows[nWin];
    win.dwFlags = GLYPHON_WF_IN_USE | GLYPHON_WF_BODY | GLYPHON_WF_TITLE;
    win.dwLineSize = dwColumns + 1;
    win.dwLines = dwRows;
    // Offsets into the text (dwLineSize, dwCursor) are 32-bit: a buffer they cannot
    // address is refused as one that cannot be allocated.
    const size_t nTextBytes = (size_t(dwColumns) + 2) * (size_t(dwRows) + 2);
    win.pszText = nTextBytes <= std::numeric_limits<DWORD>::max()
                      ? static_cast<char*>(std::calloc(nTextBytes, 1))
                      : nullptr;
    win.pszTitleLeft = static_cast<char*>(std::malloc(GLYPHON_TITLE_SIZE));
    win.pszTitleRight = static_cast<char*>(std::malloc(GLYPHON_TITLE_SIZE));
    if (!win.pszText || !win.pszTitleLeft || !win.pszTitleRight) {
        OutputDebugStringA("\nGlyphonCreateWindow : No memory enough for Text Buffer.\n");
        return 0;
    }
    win.pszTitleLeft[0] = 0;
    win.pszTitleRight[0] = 0;

    win.dwTitleLeftColour = 0xFFFFFF00;
    win.dwTitleRightColour = 0xFFFFFF00;
    win.fWidth = 20.0f;
    win.fHeight = 20.0f;
    win.fTitleScale = 1.0f;
    win.dwTitleBarColour = 0xFF3030FF;
    win.fTextScale = 0.5f;
    win.dwTextColour = 0xFFFFFFFF;
    win.dwWindowColour = 0xFF8080FF;
    win.fPosX = 0;
    win.fPosY = 0;
    win.dwCursor = 0;
    win.bNeedsUpdate = 1;
    return nWin;
}

// Returns -1 when there is neither title nor text, and 0 when no window could be created. A titled
// window gets 50 lines, an untitled one a single line that scrolls.
int GlyphonCreateTextWindow(float fX, float fY, DWORD dwColumns, const char* szTitle,
                            const char* szText)
{
    if (!szTitle && !szText)
        return -1;
    const D3DCOLOR dwWindowColour = szTitle ? 0xE02030FF : 0xE02020B0;
    const D3DCOLOR dwTextColour = szTitle ? 0xFFFFFFFF : 0xFFFFFF30;
    int nWin = GlyphonCreateWindow(dwColumns, szTitle ? 50 : 1);
    if (!nWin)
        return 0;
    // The 20 by 20 percent size is provisional; the auto-size command at the end replaces it.
    GlyphonSetWindow(nWin, dwWindowColour, dwTextColour, 0.5f, fX, fY, 20, 20);
    if (szTitle)
        GlyphonSetWindowTitle(nWin, 0xE02020B0, 0.6f, 0xFFFFFF30, szTitle, 0xFFFFFF30, "");
    if (szText)
        GlyphonWindowWrite(nWin, szText);
    // Auto size is requested last because it measures at once and needs the scales, titles and
    // text already in place.
    DWORD dwCommand = GLYPHON_AUTO_SIZE;
    if (!szText)
        dwCommand |= GLYPHON_HIDE_BODY;
    if (!szTitle)
        dwCommand |= GLYPHON_HIDE_TITLE;
    GlyphonSetWindowFlags(nWin, dwCommand);
    TextWindows[nWin].bNeedsUpdate = 1;
    return nWin;
}

void GlyphonSetWindow(int nWin, D3DCOLOR dwWindowColour, D3DCOLOR dwTextColour, float fTextScale,
                      float fX, float fY, float fWidth, float fHeight)
{
    TextWindow* pWin = GlyphonWindowRecord(nWin);
    if (!pWin)
        return;
    const float fPosX = fX * GLYPHON_UNITS_X;
    const float fPosY = fY * GLYPHON_UNITS_Y;
    const float fW = fWidth * GLYPHON_UNITS_X;
    const float fH = fHeight * GLYPHON_UNITS_Y;
    // Vertices hold position and colour, so a change in either needs a rebuild; repeating the same
    // values does not cause one. The size is compared too, so on an auto-sized window this call
    // replaces the measured size until the next print.
    if (pWin->dwWindowColour != dwWindowColour || pWin->dwTextColour != dwTextColour ||
        pWin->fTextScale != fTextScale || pWin->fPosX != fPosX || pWin->fPosY != fPosY ||
        pWin->fWidth != fW || pWin->fHeight != fH)
        pWin->bNeedsUpdate = 1;
    pWin->dwWindowColour = dwWindowColour;
    pWin->dwTextColour = dwTextColour;
    pWin->fTextScale = fTextScale;
    pWin->fPosX = fPosX;
    pWin->fPosY = fPosY;
    pWin->fWidth = fW;
    pWin->fHeight = fH;
}

// A null title keeps the text already there, and a longer one is cut to 999 characters. The window
// is not measured again here, even when it is auto-sized.
void GlyphonSetWindowTitle(int nWin, D3DCOLOR dwTitleBarColour, float fTitleScale,
                           D3DCOLOR dwLeftColour, const char* szLeft, D3DCOLOR dwRightColour,
                           const char* szRight)
{
    TextWindow* pWin = GlyphonWindowRecord(nWin);
    if (!pWin)
        return;
    // A free record has no title buffers to copy into.
    if (szLeft && pWin->pszTitleLeft)
        std::snprintf(pWin->pszTitleLeft, GLYPHON_TITLE_SIZE, "%s", szLeft);
    if (szRight && pWin->pszTitleRight)
        std::snprintf(pWin->pszTitleRight, GLYPHON_TITLE_SIZE, "%s", szRight);
    pWin->dwTitleBarColour = dwTitleBarColour;
    pWin->fTitleScale = fTitleScale;
    pWin->dwTitleLeftColour = dwLeftColour;
    pWin->dwTitleRightColour = dwRightColour;
    // Measured after the copy, so it reflects the new left title, or the kept one if szLeft was
    // null.
    pWin->fTitleRightMin = GlyphonMeasureString(fTitleScale, pWin->pszTitleLeft) + 10;
    pWin->bNeedsUpdate = 1;
}

// Hide is applied after show, so it wins when both are given. The opaque, no-frame, auto-size and
// plain-frame bits can only be switched on here; they last until the record is deleted or created
// anew.
void GlyphonSetWindowFlags(int nWin, DWORD dwCommand)
{
    TextWindow* pWin = GlyphonWindowRecord(nWin);
    if (!pWin)
        return;
    if (dwCommand & (GLYPHON_SHOW_TITLE | GLYPHON_HIDE_TITLE | GLYPHON_AUTO_SIZE))
        pWin->bNeedsUpdate = 1;
    if (dwCommand & GLYPHON_SHOW_BODY)
        pWin->dwFlags |= GLYPHON_WF_BODY;
    if (dwCommand & GLYPHON_HIDE_BODY)
        pWin->dwFlags &= ~GLYPHON_WF_BODY;
    if (dwCommand & GLYPHON_SHOW_TITLE)
        pWin->dwFlags |= GLYPHON_WF_TITLE;
    if (dwCommand & GLYPHON_HIDE_TITLE)
        pWin->dwFlags &= ~GLYPHON_WF_TITLE;
    if (dwCommand & GLYPHON_OPAQUE)
        pWin->dwFlags |= GLYPHON_WF_OPAQUE;
    if (dwCommand & GLYPHON_NO_FRAME)
        pWin->dwFlags |= GLYPHON_WF_NO_FRAME;
    // Handled after the title commands, because a hidden title bar must not count towards the
    // width.
    if (dwCommand & GLYPHON_AUTO_SIZE) {
        pWin->dwFlags |= GLYPHON_WF_AUTO_SIZE;
        GlyphonAdjustWindowSize(nWin, GLYPHON_ADJUST_BOTH);
    }
    if (dwCommand & GLYPHON_PLAIN_FRAME)
        pWin->dwFlags |= GLYPHON_WF_PLAIN_FRAME;
}

void GlyphonWindowPrint(int nWin, const char* szFormat, ...)
{
    TextWindow* pWin = GlyphonWindowRecord(nWin);
    if (!pWin || !(pWin->dwFlags & GLYPHON_WF_IN_USE) || !szFormat)
        return;
    va_list args;
    va_start(args, szFormat);
    int n = std::vsnprintf(szPrintBuffer, sizeof szPrintBuffer, szFormat, args);
    va_end(args);
    // vsnprintf returns a negative value on failure and the full length when it had to cut the
    // text. Without both limits the append would read past the buffer.
    if (n < 0)
        n = 0;
    WindowAppend(nWin, szPrintBuffer, std::min<size_t>(n, sizeof szPrintBuffer - 1));
}

void GlyphonWindowWrite(int nWin, const char* szText)
{
    // Stops at 4999 characters, the most GlyphonWindowPrint can pass on, and leaves percent signs
    // as they are.
    if (szText)
        WindowAppend(nWin, szText, strnlen(szText, GLYPHON_FORMAT_SIZE - 1));
}

void GlyphonAdjustWindowSize(int nWin, int nMode)
{
    TextWindow* pWin = GlyphonWindowRecord(nWin);
    if (!pWin)
        return;
    const DWORD W = pWin->dwLineSize;
    const DWORD L = pWin->dwLines;
    if (nMode == GLYPHON_ADJUST_BOTH || nMode == GLYPHON_ADJUST_WIDTH) {
        float fMax = 0;
        if (pWin->dwFlags & GLYPHON_WF_TITLE)
            fMax = GlyphonMeasureString(pWin->fTitleScale, pWin->pszTitleLeft) +
                   GlyphonMeasureString(pWin->fTitleScale, pWin->pszTitleRight) + 12;
        for (DWORD i = 0; pWin->pszText && i < L; ++i)
            fMax = std::max(fMax, GlyphonMeasureString(pWin->fTextScale, pWin->pszText + i * W));
        // Titles of 100 and 40 units give 152, and the window becomes 166 wide if no text line is
        // longer. The text lines count even while the body is hidden.
        pWin->fWidth = fMax - 2 + 16;
    }
    if (nMode == GLYPHON_ADJUST_BOTH || nMode == GLYPHON_ADJUST_HEIGHT) {
        DWORD dwCount = 1;
        if (pWin->dwCursor != 0 && L >= 2 && pWin->pszText) {
            // Looks upwards for the last line that has text, so blank lines between texts count
            // and trailing ones do not. The L >= 2 test keeps the unsigned L - 1 from wrapping
            // when there are no lines.
            for (DWORD i = L - 1; i >= 1; --i) {
                if (pWin->pszText[i * W] != 0) {
                    dwCount = i + 1;
                    break;
                }
            }
        }
        // Three lines at scale 0.5 give 3 * 29 * 0.5 + 16 = 59.5 units; in the small font the
        // scale's size has no effect and they give 3 * 12 + 16 = 52.
        pWin->fHeight =
            pWin->fTextScale > 0 ? dwCount * 29 * pWin->fTextScale + 16 : dwCount * 12 + 16;
    }
    pWin->bNeedsUpdate = 1;
}

void GlyphonClearWindow(int nWin)
{
    TextWindow* pWin = GlyphonWindowRecord(nWin);
    if (!pWin)
        return;
    // The whole grid is zeroed, not just each line's first byte, because AppendText relies on
    // zeros after the cursor.
    if ((pWin->dwFlags & GLYPHON_WF_IN_USE) && pWin->pszText)
        std::memset(pWin->pszText, 0, size_t(pWin->dwLines) * pWin->dwLineSize);
    pWin->dwCursor = 0;
    pWin->bNeedsUpdate = 1;
}

void GlyphonDeleteWindow(int nWin)
{
    TextWindow* pWin = GlyphonWindowRecord(nWin);
    if (!pWin)
        return;
    GlyphonReleaseWindowBuffers(pWin);
    if (pWin->dwFlags & GLYPHON_WF_IN_USE) {
        std::free(pWin->pszText);
        std::free(pWin->pszTitleLeft);
        std::free(pWin->pszTitleRight);
        // Other functions test these pointers on a free record, so they must not keep their old
        // values.
        pWin->pszText = nullptr;
        pWin->pszTitleLeft = nullptr;
        pWin->pszTitleRight = nullptr;
    }
    // Clearing the in-use bit returns the slot to GlyphonCreateWindow, and makes a second delete
    // skip the frees.
    pWin->dwFlags = 0;
}

void GlyphonDeleteAllWindows()
{
    for (int nWin = 0; nWin < MAX_WINDOWS; ++nWin)
        GlyphonDeleteWindow(nWin);
}
