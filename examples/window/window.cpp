// A small Win32 program on the platform's personality: one window with a caption,
// painted with GDI; its command line, every key and left-button message and the
// window's end are written to the debugger output. M asks a question in a message box
// and logs the answer; Esc closes the window and ends the program.
#include <cstdarg>
#include <cstdio>

#include <windows.h>
#include <windowsx.h>

namespace {

const char kClassName[] = "WindowSampleClass";
const char kCaption[] = "Win32 window sample";
constexpr int kClientWidth = 640;
constexpr int kClientHeight = 480;

__attribute__((format(printf, 1, 2))) void log_line(const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    OutputDebugStringA(line);
}

void paint(HWND hWnd)
{
    RECT client;
    GetClientRect(hWnd, &client);
    HDC hdc = GetDC(hWnd);
    HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(NULL_PEN));
    HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(DKGRAY_BRUSH));
    // With no pen a rectangle loses its right and bottom edge: one more covers the client.
    Rectangle(hdc, 0, 0, client.right + 1, client.bottom + 1);
    SelectObject(hdc, GetStockObject(WHITE_BRUSH));
    Rectangle(hdc, client.right / 4, client.bottom / 4, client.right * 3 / 4 + 1,
              client.bottom * 3 / 4 + 1);
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, RGB(255, 255, 255));
    const char text[] = "Press keys; Esc quits";
    TextOutA(hdc, 8, 8, text, int(sizeof text - 1));
    SelectObject(hdc, oldBrush);
    SelectObject(hdc, oldPen);
    ReleaseDC(hWnd, hdc);
}

LRESULT CALLBACK window_proc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_KEYDOWN:
        log_line("WM_KEYDOWN 0x%02X\n", unsigned(wParam));
        if (wParam == VK_ESCAPE)
            DestroyWindow(hWnd);
        if (wParam == 'M') {
            const int answer = MessageBoxA(hWnd, "Carry on?\nOK or Cancel", "Question",
                                           MB_OKCANCEL | MB_ICONQUESTION);
            log_line("MessageBoxA %d\n", answer);
        }
        return 0;
    case WM_SYSKEYDOWN:
        log_line("WM_SYSKEYDOWN 0x%02X\n", unsigned(wParam));
        break;   // the system keys (Alt+F4 ...) keep their usual meaning
    case WM_MOUSEMOVE:
        log_line("WM_MOUSEMOVE %d,%d\n", GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_LBUTTONDOWN:
        log_line("WM_LBUTTONDOWN %d,%d\n", GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_LBUTTONUP:
        log_line("WM_LBUTTONUP %d,%d\n", GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        return 0;
    case WM_PAINT:
        paint(hWnd);
        break;   // the default handling validates the client area
    case WM_DESTROY:
        OutputDebugStringA("WM_DESTROY\n");
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

} // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR lpCmdLine, int nCmdShow)
{
    log_line("WinMain \"%s\" %d\n", lpCmdLine, nCmdShow);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = window_proc;
    wc.hInstance = hInstance;
    wc.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = kClassName;
    if (!RegisterClassA(&wc))
        return 1;

    RECT frame = {0, 0, kClientWidth, kClientHeight};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    HWND hWnd = CreateWindowExA(0, kClassName, kCaption, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, frame.right - frame.left,
                                frame.bottom - frame.top, nullptr, nullptr, hInstance, nullptr);
    if (!hWnd)
        return 1;
    ShowWindow(hWnd, nCmdShow);
    UpdateWindow(hWnd);

    // Nothing animates, so an empty queue is a moment to rest rather than to spin.
    MSG msg;
    for (;;) {
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            Sleep(5);
            continue;
        }
        if (msg.message == WM_QUIT)
            return int(msg.wParam);
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}
