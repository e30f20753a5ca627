#pragma once
// JPEG export: a copy of a screen bitmap as 24-bit pixels, saved as a baseline JPEG file
// (three YCbCr components, no chroma subsampling, quality 100).
#include <cstdint>

#include "zelcommon/export.h"
#include "zelcommon/object.h"
#include "zelcommon/platform_types.h"

class ZELCOMMON_API CJpegImage : public CObject {
    DECLARE_DYNAMIC(CJpegImage)
public:
    // An empty object.
    CJpegImage();
    // A copy of the bitmap (16, 24 or 32 bits). The object stays empty when the bitmap holds
    // no pixels, is larger than 65,500 pixels a side, or memory runs out.
    explicit CJpegImage(CBitmap& bitmap);
    explicit CJpegImage(CBitmap* bitmap);
    ~CJpegImage() override;

    // 1 when the JPEG file was written, else 0. The file is written beside the path and renamed
    // over it only when complete, so a failed save leaves an existing file as it was.
    short sSaveAsJpg(const char* path);
    // Frees the image; the object is empty afterwards. Harmless on an empty object.
    void Destroy();

    // One allocation: the information header at its start, the pixels 44 bytes after it,
    // blue-green-red, rows bottom-up, each padded to a multiple of 4 bytes. Null when empty.
    uint8_t* m_pBuffer = nullptr;
    BITMAPINFOHEADER* m_pHeader = nullptr;
    uint8_t* m_pPixels = nullptr;
};
