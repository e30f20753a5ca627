#pragma once
// Point and line symbols, the symbol plotter and the small drawing helpers of the views.

#include <cstdint>

#include "zelcommon/platform_types.h"
#include "zelcommon/value_types.h"
#include "zelwincommon/gdi.h"
#include "zelwincommon/window.h"

// A point symbol: colour, size, pen thickness and shape code of pw_plot_symbol (0 ... 10),
// with the solid pen and brush made from them.
class ZELWINCOMMON_API Cpp_pnt_symbol {
public:
    uint32_t m_color = 0;
    int32_t m_size = 0;
    int32_t m_thick = 0;
    int32_t m_symbol = 0;
    CPen m_pen;
    CBrush m_brush;

    Cpp_pnt_symbol() = default;
    // Copies take the four values and make their own pen and brush.
    Cpp_pnt_symbol(const Cpp_pnt_symbol& other);
    Cpp_pnt_symbol& operator=(const Cpp_pnt_symbol& other);
    ~Cpp_pnt_symbol();

    void func_init_pnt(uint32_t colour, int size, int thickness, int shape);
    void func_init_pnt(const Cpp_pnt_symbol* other);
    void func_reset_pen();
    void func_delete_pnt();
    void func_scale_pnt(const Cpp_pnt_symbol* other, double factor);
    void func_save_profile(const char* section) const;
    void func_load_profile(const char* section);
    void plot(const Cp_int2* location, CDC* dc);
};

// A line symbol: colour, thickness and pen style (0 solid ... 5 no line) with its pen.
class ZELWINCOMMON_API Cpp_lin_symbol {
public:
    uint32_t m_color = 0;
    int32_t m_thick = 0;
    int32_t m_type = 0;
    CPen m_pen;

    Cpp_lin_symbol() = default;
    Cpp_lin_symbol(const Cpp_lin_symbol& other);
    Cpp_lin_symbol& operator=(const Cpp_lin_symbol& other);
    ~Cpp_lin_symbol();

    void func_init_lin(uint32_t colour, int thickness, int lineType);
    void func_init_lin(const Cpp_lin_symbol* other);
    void func_scale_lin(const Cpp_lin_symbol* other, double factor);
    void func_save_profile(const char* section) const;
    void func_load_profile(const char* section);
    void func_delete_lin();
};

// Draws shape 0 ... 10 centred at (x, y) in a width x height box (other shapes: nothing).
// The pen (and for filled shapes the brush) is selected for the drawing and the previous
// one selected again afterwards.
ZELWINCOMMON_API void pw_plot_symbol(int x, int y, int width, int height, int shape, CPen* pen, CBrush* brush, CDC* dc);
ZELWINCOMMON_API void pw_plot_symbol(CPoint centre, int width, int height, int shape, CPen* pen, CBrush* brush,
                                     CDC* dc);
ZELWINCOMMON_API void pw_plot_symbol(Cp_int2 centre, int width, int height, int shape, CPen* pen, CBrush* brush,
                                     CDC* dc);
ZELWINCOMMON_API void pw_plot_symbol_loc(const Cp_int2* centre, int width, int height, int shape, CPen* pen,
                                         CBrush* brush, CDC* dc);
ZELWINCOMMON_API void pw_plot_pnt_symbol(int x, int y, Cpp_pnt_symbol* symbol, CDC* dc);

// Outlines with the current pen: (left, top) -> (right, top) -> (right, bottom) -> (left, bottom) -> back.
ZELWINCOMMON_API void pw_plot_rectangle(const CRect* rect, CDC* dc);
ZELWINCOMMON_API void pw_plot_rectangle2(const CPoint* a, const CPoint* b, CDC* dc);
// The pen's colour; 1, or 0 when the pen holds none.
ZELWINCOMMON_API int pw_get_pen_color(const CPen* pen, uint32_t* colour);

// Fill a whole bitmap (selected into dc for the fill when it is not already) or a window's client area.
ZELWINCOMMON_API void pw_white_out_bitmap(CDC* dc, CBitmap* bitmap);
ZELWINCOMMON_API void pw_black_out_bitmap(CDC* dc, CBitmap* bitmap);
ZELWINCOMMON_API void white_out_window(CWnd* window);
ZELWINCOMMON_API void pw_single_color_window(CWnd* window, uint32_t colour);

// Width and height of a bitmap; 1, or 0 (and 0 x 0) when it holds no bitmap.
ZELWINCOMMON_API int pw_get_bitmap_size(const CBitmap* bitmap, int* width, int* height);
// 1 when left <= x <= right and top <= y <= bottom.
ZELWINCOMMON_API int pw_cpoint_in_rect(const CRect* rect, const CPoint* point);
ZELWINCOMMON_API int pw_loc_in_rect(const CRect* rect, const Cp_int2* location);
ZELWINCOMMON_API int pw_point_in_rect(const CRect* rect, POINT point);
