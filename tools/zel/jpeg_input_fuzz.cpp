// libFuzzer target: any bytes as the picture `zel jpeg` reads. The first byte picks the bitmap's
// depth; a picture that decodes must have the size it reported and copy into a JPEG buffer.
#include <cstdint>
#include <cstdlib>

#include "jpeg_input.h"
#include "zelcommon/jpeg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    static const int kDepths[] = {16, 24, 32};
    const int depth = kDepths[data[0] % 3];
    CBitmap bitmap;
    zeljpeg::LoadedPicture what;
    if (!zeljpeg::decode_picture(data + 1, size - 1, depth, &bitmap, &what).empty()) return 0;
    if (bitmap.Width() != what.width || bitmap.Height() != what.height || bitmap.BitsPerPixel() != depth) std::abort();
    CJpegImage image(bitmap);
    if (!image.m_pBuffer && what.width <= 65500 && what.height <= 65500) std::abort();
    return 0;
}
