// Screen capture: the front buffer saved as a numbered 24-bit bottom-up BMP file.
#pragma once

// Saves the last presented frame (the window's client area in window mode) as
// <szDirectory>ScreenNNNN.bmp under the first free number. szDirectory is empty or ends
// with a path separator. Returns 1 when the file was written completely, 0 otherwise.
int D3DFEScreenCapture(const char* szDirectory);
