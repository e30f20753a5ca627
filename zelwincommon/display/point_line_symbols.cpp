/*
 * Keeps the colour, size, thickness and style of point and line symbols together with the GDI pen
 * and brush built from them. The functions here that change these values, by initialising,
 * copying, scaling or loading a profile, finish by deleting the old GDI objects and creating new
 * ones. Copies take over the values and build their own objects, so no two symbols share a handle.
 * Plotting a point hands the symbol itself to pw_plot_pnt_symbol, which reads its fields, pen and
 * brush.
 */
#include "zelwincommon/profile.h"
#include "zelwincommon/symbols.h"

namespace {

int scaled(int value, double factor) { return static_cast<int>(value * factor + 0.5); }

// Keeps the low eight bits, so a value outside 0 to 255 wraps within its own channel: 300 gives 44
// and -1 gives 255.
unsigned byte_of(int v) { return static_cast<unsigned>(v) & 0xFFu; }

}  // namespace

Cpp_pnt_symbol::Cpp_pnt_symbol(const Cpp_pnt_symbol& other) { func_init_pnt(&other); }

Cpp_pnt_symbol& Cpp_pnt_symbol::operator=(const Cpp_pnt_symbol& other)
{
    // Assigning a symbol to itself would only rebuild the same pen and brush.
    if (this != &other) func_init_pnt(&other);
    return *this;
}

Cpp_pnt_symbol::~Cpp_pnt_symbol()
{
    m_brush.DeleteObject();
    m_pen.DeleteObject();
}

void Cpp_pnt_symbol::func_init_pnt(uint32_t colour, int size, int thickness, int shape)
{
    m_color = colour;
    m_size = size;
    m_thick = thickness;
    m_symbol = shape;
    func_reset_pen();
}

// A null source leaves the values, pen and brush as they are.
void Cpp_pnt_symbol::func_init_pnt(const Cpp_pnt_symbol* other)
{
    if (other) func_init_pnt(other->m_color, other->m_size, other->m_thick, other->m_symbol);
}

void Cpp_pnt_symbol::func_reset_pen()
{
    // The same two members take the new objects, so they must give up their old handles first.
    func_delete_pnt();
    m_pen.CreatePen(PS_SOLID, m_thick, m_color);
    m_brush.CreateSolidBrush(m_color);
}

// Drops only the GDI objects; the values stay, so func_reset_pen can build the pen and brush
// again.
void Cpp_pnt_symbol::func_delete_pnt()
{
    m_pen.DeleteObject();
    m_brush.DeleteObject();
}

// Size and thickness are scaled, colour and shape are taken over. Passing the symbol itself works
// too, because each field is read before it is overwritten.
void Cpp_pnt_symbol::func_scale_pnt(const Cpp_pnt_symbol* other, double factor)
{
    if (!other) return;
    m_color = other->m_color;
    m_symbol = other->m_symbol;
    m_size = scaled(other->m_size, factor);
    m_thick = scaled(other->m_thick, factor);
    func_reset_pen();
}

void Cpp_pnt_symbol::func_save_profile(const char* section) const
{
    ZelWriteProfileInt(section, "Point Red", static_cast<int>(GetRValue(m_color)));
    ZelWriteProfileInt(section, "Point Green", static_cast<int>(GetGValue(m_color)));
    ZelWriteProfileInt(section, "Point Blue", static_cast<int>(GetBValue(m_color)));
    ZelWriteProfileInt(section, "Point Size", m_size);
    ZelWriteProfileInt(section, "Point Thick", m_thick);
    ZelWriteProfileInt(section, "Point Symbol", m_symbol);
}

// Each key falls back to the value the symbol holds now, so defaults must be set before loading,
// and a missing section changes nothing.
void Cpp_pnt_symbol::func_load_profile(const char* section)
{
    int r = ZelGetProfileInt(section, "Point Red", static_cast<int>(GetRValue(m_color)));
    int g = ZelGetProfileInt(section, "Point Green", static_cast<int>(GetGValue(m_color)));
    int b = ZelGetProfileInt(section, "Point Blue", static_cast<int>(GetBValue(m_color)));
    m_color = RGB(byte_of(r), byte_of(g), byte_of(b));
    m_size = ZelGetProfileInt(section, "Point Size", m_size);
    m_thick = ZelGetProfileInt(section, "Point Thick", m_thick);
    m_symbol = ZelGetProfileInt(section, "Point Symbol", m_symbol);
    // The fields were written directly, so the pen and brush show the old values until this call.
    func_reset_pen();
}

// A null location draws nothing; a null dc is caught later, in pw_plot_symbol.
void Cpp_pnt_symbol::plot(const Cp_int2* location, CDC* dc)
{
    if (location) pw_plot_pnt_symbol(location->x, location->y, this, dc);
}

Cpp_lin_symbol::Cpp_lin_symbol(const Cpp_lin_symbol& other) { func_init_lin(&other); }

Cpp_lin_symbol& Cpp_lin_symbol::operator=(const Cpp_lin_symbol& other)
{
    if (this != &other) func_init_lin(&other);
    return *this;
}

Cpp_lin_symbol::~Cpp_lin_symbol() { m_pen.DeleteObject(); }

// The arguments are plain values, so they may come from this same symbol.
void Cpp_lin_symbol::func_init_lin(uint32_t colour, int thickness, int lineType)
{
    m_color = colour;
    m_thick = thickness;
    m_type = lineType;
    m_pen.DeleteObject();
    m_pen.CreatePen(lineType, thickness, colour);
}

void Cpp_lin_symbol::func_init_lin(const Cpp_lin_symbol* other)
{
    if (other) func_init_lin(other->m_color, other->m_thick, other->m_type);
}

void Cpp_lin_symbol::func_scale_lin(const Cpp_lin_symbol* other, double factor)
{
    if (other) func_init_lin(other->m_color, scaled(other->m_thick, factor), other->m_type);
}

void Cpp_lin_symbol::func_save_profile(const char* section) const
{
    ZelWriteProfileInt(section, "Line Red", static_cast<int>(GetRValue(m_color)));
    ZelWriteProfileInt(section, "Line Green", static_cast<int>(GetGValue(m_color)));
    ZelWriteProfileInt(section, "Line Blue", static_cast<int>(GetBValue(m_color)));
    ZelWriteProfileInt(section, "Line Thick", m_thick);
    ZelWriteProfileInt(section, "Line Type", m_type);
}

void Cpp_lin_symbol::func_load_profile(const char* section)
{
    int r = ZelGetProfileInt(section, "Line Red", static_cast<int>(GetRValue(m_color)));
    int g = ZelGetProfileInt(section, "Line Green", static_cast<int>(GetGValue(m_color)));
    int b = ZelGetProfileInt(section, "Line Blue", static_cast<int>(GetBValue(m_color)));
    int thick = ZelGetProfileInt(section, "Line Thick", m_thick);
    int type = ZelGetProfileInt(section, "Line Type", m_type);
    // All keys are read before any field changes; this call then sets the fields and the pen
    // together.
    func_init_lin(RGB(byte_of(r), byte_of(g), byte_of(b)), thick, type);
}

void Cpp_lin_symbol::func_delete_lin() { m_pen.DeleteObject(); }
