// The command line: the application's copy without the shell's options (pass 1) and the
// shell's own options (pass 2).
#include "shell/shell.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "d3d/d3d.h"

#define D3DFE_WORD_DELIMITERS " -"

// Full-screen size and depth asked for on the command line, used after the last word.
static DWORD dwCmdLineWidth;
static DWORD dwCmdLineHeight;
static DWORD dwCmdLineBPP;

// Copies pszSource into a buffer of nSize characters, cutting what does not fit.
static void D3DFECopyCut(char* pszDest, const char* pszSource, size_t nSize)
{
    strncpy(pszDest, pszSource, nSize - 1);
    pszDest[nSize - 1] = 0;
}

// Reads a decimal number at the start of pszValue (leading blanks and a '+' allowed).
// Returns 0 and leaves *pnValue alone when the text does not begin with a number; a
// number too large for an int is held at INT_MAX.
static BOOL D3DFEParseNumber(const char* pszValue, int* pnValue)
{
    char* pszEnd = NULL;
    errno = 0;
    long nValue = strtol(pszValue, &pszEnd, 10);
    if (pszEnd == pszValue)
        return 0;
    if (errno == ERANGE || nValue > INT_MAX)
        nValue = nValue < 0 ? INT_MIN : INT_MAX;
    else if (nValue < INT_MIN)
        nValue = INT_MIN;
    *pnValue = (int)nValue;
    return 1;
}

// The value of a keyword option: the word's text after as many characters as the
// keyword has. NULL when the word does not contain the keyword.
static const char* D3DFEOptionValue(const char* pszWord, const char* pszKeyword)
{
    if (strstr(pszWord, pszKeyword) == NULL)
        return NULL;
    return pszWord + strlen(pszKeyword);
}

// The directory of a CAPTURE_DIR value: after an opening double quote up to the next
// quote or the end, else the whole value. Cut to fit nSize characters.
static BOOL D3DFECaptureDirectory(const char* pszValue, char* pszDir, size_t nSize)
{
    BOOL bQuoted = pszValue[0] == '"';
    const char* pszStart = bQuoted ? pszValue + 1 : pszValue;
    size_t nLength = bQuoted ? strcspn(pszStart, "\"") : strlen(pszStart);
    if (nLength > nSize - 1)
        nLength = nSize - 1;
    memcpy(pszDir, pszStart, nLength);
    pszDir[nLength] = 0;
    return bQuoted;
}

void D3DFERemoveOption(char* pszText, const char* pszOption)
{
    char* pszFound = strstr(pszText, pszOption);
    if (pszFound == NULL)
        return;
    size_t nLength = strlen(pszOption);
    if (pszFound[nLength] != 0)
        nLength++;
    memmove(pszFound, pszFound + nLength, strlen(pszFound + nLength) + 1);
}

// The switches that pass 1 removes from the application's copy.
static const char* const aszRemovedSwitches[] = {
    "AUTOKILL", "FULLSCREEN", "NOMEMORYCHECK", "SWDEVICE", "REFDEVICE",
};

// The keyword options that pass 1 removes, value included (CAPTURE_DIR= aside).
static const char* const aszRemovedKeywords[] = {
    "WIDTH=", "HEIGHT=", "BPP=", "CAPTURE=", "AUTOKILL_TIME=", "SETTING=",
};

void D3DFEGetApplicationCommandLine(const char* pszSource, char* pszDest)
{
    if (pszDest == NULL)
        return;
    if (pszSource == NULL)
        pszSource = "";
    D3DFECopyCut(pszDest, pszSource, D3DFE_COMMAND_LINE_SIZE);
    _strupr(pszDest);

    char szWords[D3DFE_COMMAND_LINE_SIZE];
    D3DFECopyCut(szWords, pszSource, sizeof(szWords));
    // Room for "-", the longest keyword, a value as long as a whole word and two quotes.
    char szOption[D3DFE_COMMAND_LINE_SIZE + 32];
    for (char* pszWord = strtok(szWords, D3DFE_WORD_DELIMITERS); pszWord != NULL;
         pszWord = strtok(NULL, D3DFE_WORD_DELIMITERS)) {
        _strupr(pszWord);
        szOption[0] = 0;
        for (const char* pszSwitch : aszRemovedSwitches)
            if (lstrcmpiA(pszWord, pszSwitch) == 0)
                snprintf(szOption, sizeof(szOption), "-%s", pszSwitch);
        for (const char* pszKeyword : aszRemovedKeywords) {
            const char* pszValue = D3DFEOptionValue(pszWord, pszKeyword);
            if (pszValue != NULL)
                snprintf(szOption, sizeof(szOption), "-%s%s", pszKeyword, pszValue);
        }
        const char* pszValue = D3DFEOptionValue(pszWord, "CAPTURE_DIR=");
        if (pszValue != NULL) {
            char szDir[D3DFE_COMMAND_LINE_SIZE];
            if (D3DFECaptureDirectory(pszValue, szDir, sizeof(szDir)))
                snprintf(szOption, sizeof(szOption), "-CAPTURE_DIR=%c%s%c", '"', szDir, '"');
            else
                snprintf(szOption, sizeof(szOption), "-CAPTURE_DIR=%s", szDir);
        }
        if (szOption[0] != 0)
            D3DFERemoveOption(pszDest, szOption);
    }
}

// Applies one word of the shell's options.
static void D3DFEProcessWord(const char* pszWord)
{
    const char* pszValue;
    int nValue;

    if (lstrcmpiA(pszWord, "AUTOKILL") == 0) {
        D3DFE.bAutoKill = 1;
    } else if (lstrcmpiA(pszWord, "FULLSCREEN") == 0) {
        D3DFE.dwFlags |= PREF_FULLSCREEN;
    } else if (lstrcmpiA(pszWord, "NOMEMORYCHECK") == 0) {
        D3DFE.dwFlags |= PREF_NOMEMORYCHECK;
    } else if (lstrcmpiA(pszWord, "REFDEVICE") == 0) {
        D3DFE.dwFlags |= PREF_REFDEVICE;
    } else if (lstrcmpiA(pszWord, "HALDEVICE") == 0) {
        D3DFE.dwFlags |= PREF_HALDEVICE;
    } else if ((pszValue = D3DFEOptionValue(pszWord, "BUFFER=")) != NULL) {
        if (D3DFEParseNumber(pszValue, &nValue) && nValue >= 1 && nValue <= 3) {
            D3DFE.dwBackBufferCount = (DWORD)nValue;
            D3DFE.dwFlags &= ~(PREF_FORCE_DOUBLEBUFFER | PREF_FORCE_TRIPLEBUFFER |
                               PREF_NO_TRIPLEBUFFER);
        }
    } else if ((pszValue = D3DFEOptionValue(pszWord, "BPP=")) != NULL) {
        if (D3DFEParseNumber(pszValue, &nValue))
            dwCmdLineBPP = (nValue == 16 || nValue == 24 || nValue == 32) ? (DWORD)nValue : 0;
    } else if ((pszValue = D3DFEOptionValue(pszWord, "WIDTH=")) != NULL) {
        if (D3DFEParseNumber(pszValue, &nValue))
            dwCmdLineWidth = (DWORD)nValue;
    } else if ((pszValue = D3DFEOptionValue(pszWord, "HEIGHT=")) != NULL) {
        if (D3DFEParseNumber(pszValue, &nValue))
            dwCmdLineHeight = (DWORD)nValue;
    } else if ((pszValue = D3DFEOptionValue(pszWord, "CAPTURE_DIR=")) != NULL) {
        // Leave room for the backslash appended below.
        D3DFECaptureDirectory(pszValue, D3DFE.szCaptureDir, sizeof(D3DFE.szCaptureDir) - 1);
        strcat(D3DFE.szCaptureDir, "\\");
    } else if ((pszValue = D3DFEOptionValue(pszWord, "CAPTURE=")) != NULL) {
        D3DFEParseNumber(pszValue, &D3DFE.nCaptureFrame);
    } else if ((pszValue = D3DFEOptionValue(pszWord, "AUTOKILL_TIME=")) != NULL) {
        D3DFE.bAutoKill = 1;
        D3DFEParseNumber(pszValue, &D3DFE.nAutoKillFrames);
    } else if ((pszValue = D3DFEOptionValue(pszWord, "SETTING=")) != NULL) {
        D3DFEParseNumber(pszValue, &D3DFE.nSetting);
    }
}

// The length of the longest start of pszSource that has at most nMax characters and
// does not end inside a word: a word that the limit would cut is left out whole.
static size_t D3DFEWholeWordsLength(const char* pszSource, size_t nMax)
{
    size_t nLength = strlen(pszSource);
    if (nLength <= nMax)
        return nLength;
    nLength = nMax;
    while (nLength > 0 && strchr(D3DFE_WORD_DELIMITERS, pszSource[nLength]) == NULL)
        nLength--;
    return nLength;
}

// Reports the words of a command line that did not fit the working buffer, in one
// warning. A long remainder is named by its beginning and its end, where the last
// options usually are.
static void D3DFEWarnIgnoredWords(const char* pszIgnored)
{
    if (pszIgnored[strspn(pszIgnored, D3DFE_WORD_DELIMITERS)] == 0)
        return;
    pszIgnored += strspn(pszIgnored, " ");
    size_t nLength = strlen(pszIgnored);
    int nHead = (int)nLength;
    const char* pszGap = "";
    const char* pszTail = "";
    if (nLength > D3DFE_IGNORED_TEXT_SHOWN) {
        nHead = D3DFE_IGNORED_TEXT_SHOWN / 2;
        pszGap = " ... ";
        pszTail = pszIgnored + nLength - D3DFE_IGNORED_TEXT_SHOWN / 2;
    }
    D3DFEDebugPrintf("Tervane *WARNING* : Command line longer than %d characters, ignored in "
                     "D3DFEProcessCommandLine(): %.*s%s%s\n",
                     D3DFE_COMMAND_LINE_SIZE - 1, nHead, pszIgnored, pszGap, pszTail);
}

void D3DFEProcessCommandLine(const char* pszSource)
{
    if (pszSource == NULL)
        return;
    char szWords[D3DFE_COMMAND_LINE_SIZE];
    size_t nKept = D3DFEWholeWordsLength(pszSource, sizeof(szWords) - 1);
    memcpy(szWords, pszSource, nKept);
    szWords[nKept] = 0;
    D3DFEWarnIgnoredWords(pszSource + nKept);
    for (char* pszWord = strtok(szWords, D3DFE_WORD_DELIMITERS); pszWord != NULL;
         pszWord = strtok(NULL, D3DFE_WORD_DELIMITERS)) {
        _strupr(pszWord);
        D3DFEProcessWord(pszWord);
    }

    if (D3DFE.dwFlags & (PREF_FULLSCREEN | PREF_FORCE_FULLSCREEN)) {
        if (dwCmdLineWidth != 0 && dwCmdLineHeight != 0 && D3DFE.nAdapter >= 0 &&
            D3DFE.nAdapter < nNumberOfAdapters) {
            int nFound = D3DFEFindMode(D3DFE.nAdapter, (int)dwCmdLineWidth, (int)dwCmdLineHeight,
                                       dwCmdLineBPP ? (int)dwCmdLineBPP : 16);
            if (nFound != -1)
                D3DFE.nMode = nFound;
        }
    } else {
        // The same bounds as the application's default sizes: the window is placed from
        // these sizes, and a window larger than the desktop would be placed off screen.
        if (dwCmdLineWidth != 0)
            D3DFE.dwWindowWidth = D3DFEClampClientSize(dwCmdLineWidth, D3DFE.dwMaxWindowWidth,
                                                       D3DFE.dwMinWindowWidth);
        if (dwCmdLineHeight != 0)
            D3DFE.dwWindowHeight = D3DFEClampClientSize(dwCmdLineHeight, D3DFE.dwMaxWindowHeight,
                                                        D3DFE.dwMinWindowHeight);
        D3DFE.bWindowSizeSet = 1;
    }
}
