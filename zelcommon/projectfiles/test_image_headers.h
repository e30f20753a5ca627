#pragma once
// Tests only: tiled image headers from the format (no pixels follow; the project files read only
// the header).
#include <string>

#include "projectfiles/tagged_test_encoder.h"

namespace zeltest {

inline TaggedEncoder image_header(int32_t version, int32_t rows, int32_t cols, const char* camera, bool big = false)
{
    std::string name(camera);
    name.resize(16, '\0');
    TaggedEncoder e(big);
    e.header(version).i32(20001).i32((rows + 319) / 320 * 320).i32(20000).i32((cols + 319) / 320 * 320);
    e.i32(20014).i32(rows).i32(20013).i32(cols).i32(20002).f32(100.5f).i32(20006).i32(1).i32(20007);
    for (int i = 0; i < 6; ++i) e.f64(-99999999.0);
    e.i32(20008).name(name.data(), 16, 0x2000).i32(20011).i32(0).i32(20020).i32(0);
    return e.i32(9999);
}

}  // namespace zeltest
