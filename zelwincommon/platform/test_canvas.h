#pragma once
// For the display library's tests: a white bitmap selected into a memory device, read back
// as colours or as text ('.' white, '#' black, 'r' red, 'b' blue, '?' anything else).

#include <algorithm>
#include <string>
#include <vector>

#include "zelwincommon/gdi.h"

namespace internal {

class TestCanvas {
public:
    CBitmap bm;
    CDC dc;

    TestCanvas(int w, int h, int bpp)
    {
        bm.CreateBitmap(w, h, 1, static_cast<unsigned>(bpp), nullptr);
        dc.CreateCompatibleDC(nullptr);
        dc.SelectObject(&bm);
        dc.PatBlt(0, 0, w, h, WHITENESS);
    }
    COLORREF Colour(int x, int y) const { return bm.GetPixelColor(x, y); }
    char Symbol(int x, int y) const
    {
        const COLORREF c = Colour(x, y);
        return c == RGB(255, 255, 255) ? '.'
               : c == RGB(0, 0, 0)     ? '#'
               : c == RGB(255, 0, 0)   ? 'r'
               : c == RGB(0, 0, 255)   ? 'b'
                                       : '?';
    }
    std::string Row(int y) const
    {
        std::string s;
        for (int x = 0; x < bm.Width(); ++x) s += Symbol(x, y);
        return s;
    }
    std::vector<std::string> Art() const
    {
        std::vector<std::string> rows;
        for (int y = 0; y < bm.Height(); ++y) rows.push_back(Row(y));
        return rows;
    }
    // The smallest box holding every pixel that is not white: {left, top, right, bottom} inclusive.
    std::vector<int> InkBox() const
    {
        int l = 1 << 30, t = 1 << 30, r = -1, b = -1;
        for (int y = 0; y < bm.Height(); ++y)
            for (int x = 0; x < bm.Width(); ++x)
                if (Colour(x, y) != RGB(255, 255, 255)) {
                    l = std::min(l, x);
                    t = std::min(t, y);
                    r = std::max(r, x);
                    b = std::max(b, y);
                }
        return {l, t, r, b};
    }
    int CountColour(COLORREF c) const
    {
        int n = 0;
        for (int y = 0; y < bm.Height(); ++y)
            for (int x = 0; x < bm.Width(); ++x) n += Colour(x, y) == c;
        return n;
    }
    int CountSymbol(char c) const
    {
        int n = 0;
        for (int y = 0; y < bm.Height(); ++y)
            for (int x = 0; x < bm.Width(); ++x) n += Symbol(x, y) == c;
        return n;
    }
};

}  // namespace internal
