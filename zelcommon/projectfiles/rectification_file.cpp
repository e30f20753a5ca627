// The image rectification parameter file (id 2013): five texts, two points and two values, stored
// and returned unchanged.
#include "projectfiles/fixed_fields.h"
#include "projectfiles/tagged_file_io.h"
#include "zelcommon/project_files.h"

using internal::TaggedFile;

namespace {

// Keeps five texts, two points and two values in one tagged file. Each text has its own tag,
// counted up from 1400, and its own fixed width, so the writer's loop and the reader's lookup
// share one index into kTextSizes. The points and the values follow as pairs, two items to a tag.
constexpr internal::TaggedFormat kRectificationFile{2013};
constexpr int32_t kFirstTextTag = 1400;
constexpr size_t kTextSizes[5] = {32, 256, 32, 256, 256};
constexpr int32_t kPoints = 1405;
constexpr int32_t kValues = 1407;

// A caller's text up to its NUL, padded with NULs to the field.
bool write_text_field(TaggedFile& f, const char* text, size_t size)
{
    // Holds the widest entry of kTextSizes; a wider field needs a larger buffer here.
    char field[256] = {};
    internal::set_field(field, size, internal::field_view(text, size));
    return f.write_bytes(field, size);
}

}  // namespace

int WriteImageRectifParams(const char* path, const char* text1, const char* text2, const char* text3, const char* text4,
                           const char* text5, const Cp_dbl2 points[2], const double* value1, const double* value2)
{
    const char* texts[5] = {text1, text2, text3, text4, text5};
    return internal::write_tagged_file(path, kRectificationFile, [&](TaggedFile& f) {
        for (int i = 0; i < 5; ++i) f.write_tag(kFirstTextTag + i) && write_text_field(f, texts[i], kTextSizes[i]);
        f.record(kPoints, points[0], points[1]);
        f.record(kValues, *value1, *value2);
    });
}

// The text buffers must hold 32, 256, 32, 256 and 256 bytes, as the full width is read into each.
int ReadImageRectifParams(const char* path, char* text1, char* text2, char* text3, char* text4, char* text5,
                          Cp_dbl2 points[2], double* value1, double* value2)
{
    char* texts[5] = {text1, text2, text3, text4, text5};
    return internal::read_tagged_file(path, kRectificationFile, [&](TaggedFile& f, int32_t tag) {
        if (tag >= kFirstTextTag && tag < kFirstTextTag + 5) {
            // Tag 1403 gives index 3, which is text4 with 256 bytes.
            size_t i = static_cast<size_t>(tag - kFirstTextTag);
            // The comma makes the answer true even when the read fails: the tag was known, and the
            // failure stays in f.
            return f.read_bytes(texts[i], kTextSizes[i]), true;
        }
        if (tag == kPoints) return f.read(points[0]) && f.read(points[1]), true;
        if (tag == kValues) return f.read(*value1) && f.read(*value2), true;
        return false;
    });
}
