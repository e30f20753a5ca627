// The image move parameters (id 2019): a few values ended by 19006, after which the caller's data
// follow, at the offset the functions return.
#include <cstring>

#include "projectfiles/tagged_file_io.h"
#include "zelcommon/transfer_files.h"

using internal::TaggedFile;

namespace {

// Keeps a short block of parameters at the head of a file whose remainder belongs to the caller.
// Writing uses the shared tagged writer with 19006 as the end tag. Reading runs its own loop,
// because it has to report the position just after that tag, where the caller's data start.
constexpr int32_t kParamsEnd = 19006;
constexpr internal::TaggedFormat kImageMoveFile{2019, kParamsEnd};

enum Tag : int32_t {
    kName = 19001,
    kFirst = 19002,
    kSecond = 19003,
    kFourth = 19004,
    kExtra = 19005,
    kThird = 19007,
};

// Bytes the name takes in the file; the name field must hold at least this many.
constexpr int kStoredName = 32;

}  // namespace

int C_move_image::write_params(const char* path, const int* extra) const
{
    int64_t end = -1;
    int rc = internal::write_tagged_file(path, kImageMoveFile, [&](TaggedFile& f) {
        f.write_tag(kName) && f.write_bytes(name, kStoredName);
        f.record(kFirst, first);
        f.record(kSecond, second);
        f.record(kFourth, fourth);
        f.record(kThird, third);
        f.record(kExtra, static_cast<int32_t>(extra ? *extra : 0));
        // The tag takes four bytes: with 100 bytes written so far, the caller's data start at 104.
        end = f.written() + 4;  // after 19006, which the skeleton writes next
    });
    // end is still -1 if the lambda was never run.
    return rc == ZEL_OK && end >= 0 ? static_cast<int>(end) : -1;
}

int C_move_image::read_params(const char* path, int* extra)
{
    // Reset because a file may lack the 19007 record; the other fields keep their old values when
    // their record is absent.
    third = 0;
    FILE* stream = std::fopen(path, "rb");
    if (!stream) return -1;
    int result;
    {
        // The inner block ends the reader's life before the stream under it is closed.
        TaggedFile f(stream, internal::ByteOrder::little);
        result = f.read_header(kImageMoveFile.file_id);
        for (bool reading = result == ZEL_OK; reading;) {
            int32_t tag;
            if (!f.read_tag(tag)) {
                result = -1;
                break;
            }
            switch (tag) {
                case kParamsEnd:
                    result = static_cast<int>(f.position());  // taken before the file is closed
                    reading = false;
                    break;
                case internal::kEndTag:
                    // The general end tag before 19006 means the block was never closed properly,
                    // so there is no offset to give.
                    result = -1;
                    reading = false;
                    break;
                case kName:
                    std::memset(name, 0, sizeof name);
                    f.read_bytes(name, kStoredName);
                    break;
                case kFirst:
                    f.read(first);
                    break;
                case kSecond:
                    f.read(second);
                    break;
                case kThird:
                    f.read(third);
                    break;
                case kFourth:
                    f.read(fourth);
                    break;
                case kExtra: {
                    int32_t v;
                    // The value is read even when the caller does not want it, to get past it to
                    // the next tag.
                    if (f.read(v) && extra) *extra = v;
                    break;
                }
                default:
                    break;  // passed over on its own: the next four bytes are a tag
            }
            if (!f.ok()) result = -1, reading = false;
        }
    }
    std::fclose(stream);
    return result;
}
