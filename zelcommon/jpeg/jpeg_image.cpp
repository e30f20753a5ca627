#include <cstring>
#include <new>

#include "jpeg/dib_buffer.h"
#include "jpeg/jpeg_writer.h"
#include "tin/scalable/large_buffer.h"
#include "zelcommon/jpeg.h"
#include "zelsupport/replacing_file.h"

IMPLEMENT_DYNAMIC(CJpegImage, CObject)

namespace {

// One packed row of the bitmap (16, 24 or 32 bits) as blue-green-red bytes.
void copy_row_as_bgr(const uint8_t* in, int width, int bits_per_pixel, uint8_t* out)
{
    switch (bits_per_pixel) {
        case 24:
            std::memcpy(out, in, 3 * static_cast<size_t>(width));
            break;
        case 32:
            for (int x = 0; x < width; ++x, in += 4, out += 3) {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
            }
            break;
        case 16:
            for (int x = 0; x < width; ++x, in += 2, out += 3) {
                COLORREF c = zel_unpack_555(static_cast<uint16_t>(in[0] | (in[1] << 8)));
                out[0] = static_cast<uint8_t>(GetBValue(c));
                out[1] = static_cast<uint8_t>(GetGValue(c));
                out[2] = static_cast<uint8_t>(GetRValue(c));
            }
            break;
    }
}

// The bitmap as the export buffer (header, then rows bottom-up); null when it cannot be made.
uint8_t* new_dib_copy(const CBitmap& bitmap)
{
    BITMAP bm;
    if (!bitmap.GetBitmap(&bm) || !bitmap.Bits() || bm.bmPlanes != 1) return nullptr;
    if (bm.bmBitsPixel != 16 && bm.bmBitsPixel != 24 && bm.bmBitsPixel != 32) return nullptr;
    const uint64_t bytes = internal::dib_buffer_bytes(bm.bmWidth, bm.bmHeight);
    if (bytes == 0) return nullptr;
    uint8_t* buffer = new (std::nothrow) uint8_t[bytes];
    if (!buffer) return nullptr;
    // A large buffer is fresh memory, and its page faults outweighed the copy itself: a 4000 x 3000
    // copy took about 25 ms with 4 KiB pages, 6 ms with huge pages.
    zel_scalable::large_pages::Advise(buffer, bytes);

    std::memset(buffer, 0, internal::kDibPixelOffset);
    BITMAPINFOHEADER* header = new (buffer) BITMAPINFOHEADER{};
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = bm.bmWidth;
    header->biHeight = bm.bmHeight;
    header->biPlanes = 1;
    header->biBitCount = 24;

    const size_t row_bytes = internal::dib_row_bytes(bm.bmWidth);
    const size_t pixel_bytes = 3 * static_cast<size_t>(bm.bmWidth);
    const uint8_t* in = bitmap.Bits();
    for (int y = 0; y < bm.bmHeight; ++y) {
        // The bitmap's rows run top-down, the buffer's bottom-up.
        uint8_t* out = buffer + internal::kDibPixelOffset + static_cast<size_t>(bm.bmHeight - 1 - y) * row_bytes;
        copy_row_as_bgr(in + static_cast<size_t>(y) * bm.bmWidthBytes, bm.bmWidth, bm.bmBitsPixel, out);
        std::memset(out + pixel_bytes, 0, row_bytes - pixel_bytes);
    }
    return buffer;
}

}  // namespace

CJpegImage::CJpegImage() = default;

CJpegImage::CJpegImage(CBitmap& bitmap) : CJpegImage(&bitmap) {}

CJpegImage::CJpegImage(CBitmap* bitmap)
{
    if (!bitmap) return;
    m_pBuffer = new_dib_copy(*bitmap);
    if (!m_pBuffer) return;
    m_pHeader = reinterpret_cast<BITMAPINFOHEADER*>(m_pBuffer);
    m_pPixels = m_pBuffer + internal::kDibPixelOffset;
}

CJpegImage::~CJpegImage() { Destroy(); }

void CJpegImage::Destroy()
{
    delete[] m_pBuffer;
    m_pBuffer = nullptr;
    m_pHeader = nullptr;
    m_pPixels = nullptr;
}

short CJpegImage::sSaveAsJpg(const char* path)
{
    if (!m_pBuffer || !path || !*path) return 0;
    const int width = m_pHeader->biWidth;
    const int height = m_pHeader->biHeight;
    const ptrdiff_t row_bytes = static_cast<ptrdiff_t>(internal::dib_row_bytes(width));
    // The buffer's last row is the image's top: libjpeg reads the rows from there backwards.
    const uint8_t* top = m_pPixels + static_cast<ptrdiff_t>(height - 1) * row_bytes;
    zelsupport::ReplacingFile file(path);
    if (!file.stream()) return 0;
    // The file goes to the disk while the rest is compressed: commit() then waits for little.
    if (!internal::write_bgr_jpeg(file.stream(), top, -row_bytes, width, height, [&file] { file.write_behind(); }))
        return 0;
    return file.commit() ? 1 : 0;
}
