/*
 * Keeps a bitmap's pixels in memory, row after row without padding, and converts them to and from
 * COLORREF. The other two creators go through CreateBitmap, which checks the request, drops the
 * old bits and allocates new ones. Forget is the way out for both deletion and destruction: it
 * notifies the host, then ClearBits empties the object. Reads and writes are refused until
 * m_created is set, and failure shows as 0 or CLR_INVALID, not as an exception.
 */
#include <cstring>

#include "zelcommon/platform_types.h"

namespace {

bool supported_depth(unsigned bpp) { return bpp == 16 || bpp == 24 || bpp == 32; }

// Keeps width * height * bytes well inside what a 32-bit byte count can address.
constexpr int64_t kMaxBitmapBytes = 1LL << 31;

}  // namespace

uint16_t zel_pack_555(COLORREF c)
{
    // Each channel loses its low three bits: 200 becomes 25, so grey 200 packs to 25 * 1024 + 25 *
    // 32 + 25 = 26425.
    return static_cast<uint16_t>(((GetRValue(c) >> 3) << 10) | ((GetGValue(c) >> 3) << 5) | (GetBValue(c) >> 3));
}

COLORREF zel_unpack_555(uint16_t v)
{
    // Five bits widened to eight by repeating the top bits, so that 31 reads back as 255.
    auto widen = [](unsigned f) { return (f << 3) | (f >> 2); };
    // The masks drop bit 15. Packing and unpacking need not return the same colour: 200 packs to
    // 25, which widens to 200 | 6 = 206.
    return RGB(widen((v >> 10) & 31u), widen((v >> 5) & 31u), widen(v & 31u));
}

ZelBitmapHost::~ZelBitmapHost() = default;

CGdiObject::~CGdiObject() = default;

int CGdiObject::DeleteObject()
{
    bool was = m_created;
    m_created = false;
    return was ? 1 : 0;
}

CBitmap::~CBitmap() { Forget(); }

void CBitmap::Forget()
{
    if (m_host) {
        ZelBitmapHost* host = m_host;
        // Cleared before the call, so that a BitmapGone which leads back into Forget finds no host
        // and cannot be notified twice.
        m_host = nullptr;
        host->BitmapGone(this);
    }
    ClearBits();
}

void CBitmap::ClearBits()
{
    m_bits.clear();
    m_bits.shrink_to_fit();
    m_width = m_height = m_bpp = 0;
    m_created = false;
    // Moves on whenever the bits are dropped, so a holder of an earlier number can tell that the
    // storage was replaced. Writing pixels does not change it.
    ++m_generation;
}

int CBitmap::CreateBitmap(int width, int height, unsigned planes, unsigned bitsPerPixel, const void* bits)
{
    if (planes != 1 || !supported_depth(bitsPerPixel) || width <= 0 || height <= 0) return 0;
    // Widened before multiplying: 100000 x 100000 at 32 bits gives 40,000,000,000, which an int
    // could not hold, and is refused below.
    int64_t bytes = static_cast<int64_t>(width) * height * (bitsPerPixel / 8);
    if (bytes >= kMaxBitmapBytes) return 0;
    // A bitmap made anew while selected stays selected: the device reads it through the object.
    ClearBits();
    // The old bits are already gone, so a failed allocation leaves an empty bitmap, not the
    // previous one.
    try {
        m_bits.assign(static_cast<size_t>(bytes), 0);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    // The source must hold all the bytes, rows packed without padding. A null source leaves the
    // zero fill, which reads as black.
    if (bits) std::memcpy(m_bits.data(), bits, static_cast<size_t>(bytes));
    m_width = width;
    m_height = height;
    m_bpp = static_cast<int>(bitsPerPixel);
    m_created = true;
    return 1;
}

int CBitmap::CreateBitmapIndirect(const BITMAP* bm)
{
    if (!bm) return 0;
    return CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits);
}

int CBitmap::CreateCompatibleBitmap(const ZelBitmapHost* device, int width, int height)
{
    if (!device) return 0;
    return CreateBitmap(width, height, 1, static_cast<unsigned>(device->CompatibleBitsPerPixel()), nullptr);
}

int CBitmap::DeleteObject()
{
    // ClearBits resets m_created, so a second delete returns 0 and does not reach the host.
    if (!m_created) return 0;
    Forget();
    return 1;
}

int CBitmap::GetBitmap(BITMAP* bm) const
{
    if (!bm || !m_created) return 0;
    bm->bmType = 0;
    bm->bmWidth = m_width;
    bm->bmHeight = m_height;
    bm->bmWidthBytes = WidthBytes();
    bm->bmPlanes = 1;
    bm->bmBitsPixel = static_cast<uint16_t>(m_bpp);
    bm->bmBits = nullptr;  // a device-dependent bitmap does not show its bits
    return static_cast<int>(sizeof(BITMAP));
}

int CBitmap::GetObject(int count, void* buffer) const
{
    // A buffer too small for the whole structure gets nothing, not a truncated copy.
    if (!buffer || count < static_cast<int>(sizeof(BITMAP))) return 0;
    return GetBitmap(static_cast<BITMAP*>(buffer));
}

uint32_t CBitmap::GetBitmapBits(uint32_t count, void* bits) const
{
    if (!bits || !m_created) return 0;
    uint32_t n = count < ByteSize() ? count : ByteSize();
    std::memcpy(bits, m_bits.data(), n);
    return n;
}

uint32_t CBitmap::SetBitmapBits(uint32_t count, const void* bits)
{
    if (!bits || !m_created) return 0;
    uint32_t n = count < ByteSize() ? count : ByteSize();
    std::memcpy(m_bits.data(), bits, n);
    return n;
}

void CBitmap::EncodePixel(COLORREF c, uint8_t* out) const
{
    switch (m_bpp) {
        case 16: {
            uint16_t v = zel_pack_555(c);
            // Low byte first whatever the machine's own order; pure red, 0x7C00, is stored as 00
            // 7C.
            out[0] = static_cast<uint8_t>(v & 0xFF);
            out[1] = static_cast<uint8_t>(v >> 8);
            break;
        }
        case 24:
            // Blue comes first in memory, the reverse of COLORREF, which has red in its lowest
            // byte.
            out[0] = static_cast<uint8_t>(GetBValue(c));
            out[1] = static_cast<uint8_t>(GetGValue(c));
            out[2] = static_cast<uint8_t>(GetRValue(c));
            break;
        case 32:
            out[0] = static_cast<uint8_t>(GetBValue(c));
            out[1] = static_cast<uint8_t>(GetGValue(c));
            out[2] = static_cast<uint8_t>(GetRValue(c));
            out[3] = 0;
            break;
        default:
            break;
    }
}

COLORREF CBitmap::DecodePixel(const uint8_t* in) const
{
    switch (m_bpp) {
        case 16:
            return zel_unpack_555(static_cast<uint16_t>(in[0] | (in[1] << 8)));
        case 24:
        case 32:
            return RGB(in[2], in[1], in[0]);
        default:
            return CLR_INVALID;
    }
}

COLORREF CBitmap::GetPixelColor(int x, int y) const
{
    if (!m_created || x < 0 || y < 0 || x >= m_width || y >= m_height) return CLR_INVALID;
    // In a 3 x 2 bitmap at 24 bits, pixel (2, 1) starts at byte (1 * 3 + 2) * 3 = 15.
    return DecodePixel(m_bits.data() + (static_cast<size_t>(y) * m_width + x) * static_cast<size_t>(BytesPerPixel()));
}

void CBitmap::SetPixelColor(int x, int y, COLORREF c)
{
    if (!m_created || x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    EncodePixel(c, m_bits.data() + (static_cast<size_t>(y) * m_width + x) * static_cast<size_t>(BytesPerPixel()));
}
