// Generator of the demonstration's icon: a small picture of the demonstration itself,
// dark triangles whose corners lie on an ellipse, added up where they overlap, on a dark
// elliptic disc. Writes 16, 24, 32, 48 and 64 pixel pictures with alpha into one icon
// file, which the demonstration's resource script names.
//
// Usage: icon_gen <output .ico>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kSizes[] = {16, 24, 32, 48, 64};
constexpr int kSub = 8;              // samples per pixel across and down
constexpr double kPi = 3.14159265358979323846;

struct Triangle {
    double a0, a1, a2;               // corner angles on the ellipse, radians
    int r, g, b;                     // colour added where the triangle covers
};

// A few of the demonstration's turning triangles, frozen at one moment.
const Triangle kTriangles[] = {
    {0.3, 2.4, 4.3, 70, 24, 12},
    {1.1, 3.3, 5.2, 18, 56, 30},
    {0.8, 2.0, 4.9, 24, 30, 76},
    {1.9, 3.9, 5.9, 56, 44, 12},
    {0.1, 2.9, 3.7, 38, 18, 56},
};

bool Inside(double px, double py, const double* x, const double* y)
{
    double d0 = (x[1] - x[0]) * (py - y[0]) - (y[1] - y[0]) * (px - x[0]);
    double d1 = (x[2] - x[1]) * (py - y[1]) - (y[2] - y[1]) * (px - x[1]);
    double d2 = (x[0] - x[2]) * (py - y[2]) - (y[0] - y[2]) * (px - x[2]);
    return (d0 >= 0 && d1 >= 0 && d2 >= 0) || (d0 <= 0 && d1 <= 0 && d2 <= 0);
}

std::vector<uint32_t> Draw(int n)
{
    const double cx = n / 2.0, cy = n / 2.0, rx = n / 2.0 - 0.5, ry = n * 0.4;
    std::vector<uint32_t> argb(size_t(n) * n);
    for (int py = 0; py < n; ++py) {
        for (int px = 0; px < n; ++px) {
            double sum[4] = {0, 0, 0, 0};
            for (int sy = 0; sy < kSub; ++sy) {
                for (int sx = 0; sx < kSub; ++sx) {
                    double x = px + (sx + 0.5) / kSub, y = py + (sy + 0.5) / kSub;
                    double ex = (x - cx) / rx, ey = (y - cy) / ry;
                    if (ex * ex + ey * ey > 1)
                        continue;
                    int c[3] = {14, 14, 28};   // the dark disc
                    for (const Triangle& t : kTriangles) {
                        double tx[3], ty[3];
                        const double a[3] = {t.a0, t.a1, t.a2};
                        for (int k = 0; k < 3; ++k) {
                            tx[k] = cx + rx * std::cos(a[k]);
                            ty[k] = cy + ry * std::sin(a[k]);
                        }
                        if (Inside(x, y, tx, ty)) {
                            c[0] += t.r;
                            c[1] += t.g;
                            c[2] += t.b;
                        }
                    }
                    sum[0] += 1;
                    for (int k = 0; k < 3; ++k)
                        sum[k + 1] += std::min(c[k], 255);
                }
            }
            uint32_t alpha = uint32_t(std::lround(255 * sum[0] / (kSub * kSub)));
            uint32_t rgb = 0;
            if (sum[0] > 0)
                for (int k = 0; k < 3; ++k)
                    rgb = (rgb << 8) | uint32_t(std::lround(sum[k + 1] / sum[0]));
            argb[size_t(py) * n + px] = (alpha << 24) | rgb;
        }
    }
    return argb;
}

void Put16(std::vector<unsigned char>& out, unsigned v)
{
    out.push_back((unsigned char)v);
    out.push_back((unsigned char)(v >> 8));
}

void Put32(std::vector<unsigned char>& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// One picture of the icon file: a bitmap header of twice the height (colour rows, then
// the mask rows), BGRA rows bottom first, then a 1-bit mask set where alpha is 0.
std::vector<unsigned char> IconPicture(int n, const std::vector<uint32_t>& argb)
{
    const int maskStride = ((n + 31) / 32) * 4;
    std::vector<unsigned char> out;
    Put32(out, 40);
    Put32(out, n);
    Put32(out, 2 * n);
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, 0);
    Put32(out, uint32_t(4 * n * n + maskStride * n));
    for (int k = 0; k < 4; ++k)
        Put32(out, 0);
    for (int y = n - 1; y >= 0; --y)
        for (int x = 0; x < n; ++x)
            Put32(out, argb[size_t(y) * n + x]);
    for (int y = n - 1; y >= 0; --y) {
        std::vector<unsigned char> row(maskStride, 0);
        for (int x = 0; x < n; ++x)
            if ((argb[size_t(y) * n + x] >> 24) == 0)
                row[x / 8] |= (unsigned char)(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

}   // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output .ico>\n", argv[0]);
        return 2;
    }
    FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    constexpr int kCount = int(sizeof kSizes / sizeof kSizes[0]);
    std::vector<unsigned char> directory, pictures;
    Put16(directory, 0);
    Put16(directory, 1);                     // an icon, not a cursor
    Put16(directory, kCount);
    for (int n : kSizes) {
        const std::vector<unsigned char> picture = IconPicture(n, Draw(n));
        directory.push_back((unsigned char)n);
        directory.push_back((unsigned char)n);
        directory.push_back(0);              // no palette
        directory.push_back(0);
        Put16(directory, 1);                 // planes
        Put16(directory, 32);                // bits per pixel
        Put32(directory, uint32_t(picture.size()));
        Put32(directory, uint32_t(6 + 16 * kCount + pictures.size()));
        pictures.insert(pictures.end(), picture.begin(), picture.end());
    }
    const bool written = std::fwrite(directory.data(), directory.size(), 1, out) == 1 &&
                         std::fwrite(pictures.data(), pictures.size(), 1, out) == 1;
    if (!written) {
        std::perror(argv[1]);
        std::fclose(out);
        return 1;
    }
    if (std::fclose(out)) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
