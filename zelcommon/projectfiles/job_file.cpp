// The job file: its entries, the whole file, its counts and single entries read in place.
#include "projectfiles/job_file.h"

#include <sys/types.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "projectfiles/fixed_fields.h"
#include "projectfiles/stream_entries.h"

using internal::ByteOrder;
using internal::TaggedFile;

namespace {

// The three widened names of an entry, in file order.
struct NameField {
    // Points into the entry itself, so the entry must outlive the array. The size goes with it
    // because a full field has no terminator.
    const char* text;
    size_t size;
};

// Both the single-entry writer and the whole-job writer take their field order from here.
// read_image_entry lists the same order by hand, so the two must be changed together.
std::array<NameField, 3> name_fields(const C_img_data& image)
{
    return {{{image.drive, sizeof image.drive},
             {image.directory, sizeof image.directory},
             {image.name, sizeof image.name}}};
}

// Must keep the same order as read_model_entry.
std::array<NameField, 3> name_fields(const C_mdl_data& model)
{
    return {{{model.name, sizeof model.name},
             {model.left_image, sizeof model.left_image},
             {model.right_image, sizeof model.right_image}}};
}

bool write_fields(TaggedFile& f, const std::array<NameField, 3>& fields)
{
    for (const NameField& n : fields)
        if (!f.write_name(n.text, n.size)) return false;
    return true;
}

// A job's entries are tens of megabytes of widened names: they are encoded whole entries at a
// time into one buffer of a megabyte, and each filled buffer goes to the file in one write (which
// stdio passes straight to the system, past its own buffer).
template <typename Entry>
bool write_entries(TaggedFile& f, const Entry* entries, int count, size_t entry_bytes)
{
    // An empty list needs no buffer; the result is then whatever state the file is already in.
    if (count <= 0) return f.ok();
    constexpr size_t kBufferBytes = size_t{1} << 20;
    // Only whole entries go into a buffer: 1048576 / 3072 gives 341 images and 1048576 / 2176
    // gives 481 models. The lower bound of 1 covers an entry larger than the buffer, and the cap
    // at count keeps a small job's buffer small.
    const size_t per_buffer = std::min(static_cast<size_t>(count), std::max<size_t>(1, kBufferBytes / entry_bytes));
    // With nothrow, a lack of memory becomes a status code like the other failures and not an
    // exception.
    std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[per_buffer * entry_bytes]);
    if (!buffer) return f.fail(ZEL_NO_MEMORY);
    // The loop header has no step because the inner loop advances i; 1000 images go out as 341,
    // 341 and 318.
    for (int i = 0; i < count;) {
        unsigned char* out = buffer.get();
        for (size_t k = 0; k < per_buffer && i < count; ++k, ++i)
            for (const NameField& n : name_fields(entries[i])) {
                internal::widen_name(n.text, n.size, out);
                // Each stored character takes four bytes. entry_bytes must therefore be four times
                // the sum of the field sizes, or this pointer would run past the buffer.
                out += 4 * n.size;
            }
        // The length comes from how far out has moved, so the last, partly filled buffer is not
        // written whole.
        if (!f.write_bytes(buffer.get(), static_cast<size_t>(out - buffer.get()))) return false;
    }
    return true;
}

}  // namespace

namespace internal {

bool write_image_entry(TaggedFile& f, const C_img_data& image) { return write_fields(f, name_fields(image)); }

bool read_image_entry(TaggedFile& f, C_img_data& image)
{
    // Reading stops at the first name that fails, which leaves the fields after it unchanged.
    return f.read_name(image.drive) && f.read_name(image.directory) && f.read_name(image.name);
}

bool write_model_entry(TaggedFile& f, const C_mdl_data& model) { return write_fields(f, name_fields(model)); }

bool read_model_entry(TaggedFile& f, C_mdl_data& model)
{
    return f.read_name(model.name) && f.read_name(model.left_image) && f.read_name(model.right_image);
}

bool job_file_path(const char* directory, const char* name, char (&path)[ZEL_JOB_TEXT_SIZE])
{
    // The size limit lets a record's full field, which has no terminator, be used as well as a C
    // string.
    return compose_path(path, {field_view(directory, ZEL_JOB_TEXT_SIZE), field_view(name, ZEL_JOB_TEXT_SIZE), ".job"});
}

}  // namespace internal

namespace {

// The job file open for reading, its header read: the stream then stands at the image count.
struct JobReader {
    explicit JobReader(const char* path)
        : f(std::fopen(path, "rb"), ByteOrder::little, TaggedFile::Ownership::owned), opened(f.stream() != nullptr)
    {
        // The larger buffer is attached before the header is read, because stdio accepts a new
        // buffer only before the first operation on a stream.
        if (opened) {
            buffer.attach(f.stream());
            header = f.read_header(internal::kJobFileId);
        }
    }
    internal::StreamBuffer buffer{internal::kStreamBuffer};  // before f: it outlives the stream
    TaggedFile f;
    // Declared after f because its initializer asks f for the stream, and members are initialized
    // in order of declaration.
    bool opened;
    int header = ZEL_CANNOT_OPEN;
};

// A count read from the file: 1; 48 when negative or its entries exceed the bytes left.
int read_entry_count(TaggedFile& f, size_t entry_bytes, int32_t* count)
{
    if (!f.read(*count)) return f.status();
    // A count of 1000000 images would need 3072000000 bytes; if the file has fewer left, it is
    // refused before it can size an allocation or a seek.
    if (*count < 0 || !f.check_count(*count, entry_bytes)) return ZEL_MALFORMED;
    return ZEL_OK;
}

// A seek beyond the end of a file can succeed, so callers check the count against the file first.
// The distance is 64-bit because index times entry size can exceed 32 bits.
bool skip_bytes(TaggedFile& f, int64_t bytes)
{
    off_t here = ftello(f.stream());
    return here >= 0 && fseeko(f.stream(), here + static_cast<off_t>(bytes), SEEK_SET) == 0;
}

template <typename T>
T* allocate_entries(int32_t count)
{
    // A null result means failure only when count is above zero, and callers test both. calloc
    // leaves entries that a short file never fills as zeros, and its memory suits the realloc and
    // free used on the lists elsewhere.
    return count > 0 ? static_cast<T*>(std::calloc(static_cast<size_t>(count), sizeof(T))) : nullptr;
}

}  // namespace

int C_img_data::func_write_image_data(FILE* stream) const
{
    return internal::write_entry_on_stream(stream, internal::write_image_entry, *this);
}

// Shares read_image_entry with the whole-job reader, so a change of layout there reaches both.
int C_img_data::func_read_image_data(FILE* stream, int order)
{
    return internal::read_entry_on_stream(stream, order, internal::read_image_entry, *this);
}

int C_mdl_data::func_write_model_data(FILE* stream) const
{
    return internal::write_entry_on_stream(stream, internal::write_model_entry, *this);
}

int C_mdl_data::func_read_model_data(FILE* stream, int order)
{
    return internal::read_entry_on_stream(stream, order, internal::read_model_entry, *this);
}

// Reads one entry without loading the job: header, count, a jump over the earlier images, then the
// entry.
int C_img_data::func_read_job_nth_image(const char* job_path, int index)
{
    JobReader job(job_path);
    if (!job.opened) return ZEL_CANNOT_OPEN;
    if (job.header != ZEL_OK) return job.header;
    int32_t count = 0;
    if (int rc = read_entry_count(job.f, internal::kImageEntryBytes, &count); rc != ZEL_OK) return rc;
    if (index < 0 || index >= count) return ZEL_NO_IMAGE;
    // Index 2 skips 2 * 3072 = 6144 bytes from just after the count.
    if (!skip_bytes(job.f, static_cast<int64_t>(index) * static_cast<int64_t>(internal::kImageEntryBytes)))
        return ZEL_NO_IMAGE;
    // Read into a local first, so a failure part way leaves this record unchanged.
    C_img_data entry;
    if (!internal::read_image_entry(job.f, entry)) return ZEL_NO_IMAGE;
    *this = entry;
    return ZEL_OK;
}

int C_img_data::func_read_job_nth_image(const char* job_drive, const char* job_directory, const char* job_name,
                                        int index)
{
    (void)job_drive;
    char path[ZEL_JOB_TEXT_SIZE];
    if (!internal::job_file_path(job_directory, job_name, path)) return ZEL_NAME_TOO_LONG;
    return func_read_job_nth_image(path, index);
}

int C_job_data::func_write_job_data()
{
    // Refuses the count of -1 that a failed allocation leaves behind, and a count without its
    // array, before the file is touched.
    if (image_count < 0 || model_count < 0 || (image_count > 0 && !images) || (model_count > 0 && !models))
        return ZEL_MALFORMED;
    char path[ZEL_JOB_TEXT_SIZE];
    if (!internal::job_file_path(directory, name, path)) return ZEL_NAME_TOO_LONG;
    bool header_written = false;
    int rc = internal::write_tagged_file(path, {internal::kJobFileId, internal::kNoEndTag}, [&](TaggedFile& f) {
        // Set once the entries are about to be written, so that a write failure with the flag
        // still false can be told to be the header's.
        header_written = true;
        // The lambda returns nothing; a failure inside it can be seen only through f, as when
        // write_entries calls f.fail.
        f.write(int32_t{image_count});
        write_entries(f, images, image_count, internal::kImageEntryBytes);
        f.write(int32_t{model_count});
        write_entries(f, models, model_count, internal::kModelEntryBytes);
    });
    // The job writer's own codes for a file it cannot create and a header it cannot write.
    if (rc == ZEL_CANNOT_CREATE) return ZEL_CANNOT_OPEN;
    if (rc == ZEL_WRITE_FAILED && !header_written) return ZEL_READ_FAILED;
    return rc;
}

int C_job_data::func_read_job_data()
{
    // Frees the old lists first, so a record can be read repeatedly without a leak; if the read
    // then fails, the old entries are gone.
    func_release_job_data();
    char path[ZEL_JOB_TEXT_SIZE];
    if (!internal::job_file_path(directory, name, path)) return ZEL_NAME_TOO_LONG;
    JobReader job(path);
    int32_t count;
    if (!job.opened || job.header != ZEL_OK || !job.f.read(count)) return -1;
    if (count < 0 || !job.f.check_count(count, internal::kImageEntryBytes)) return ZEL_MALFORMED;
    images = allocate_entries<C_img_data>(count);
    if (count > 0 && !images) {
        // The -1 marks a list that could not be allocated: func_write_job_data refuses it, the
        // finders see no entries and adding starts from zero.
        image_count = -1;
        return ZEL_NO_MEMORY;
    }
    // Set before the entries are read, so count and array agree even if the loop stops early.
    // After such a failure the caller still has to release the record.
    image_count = count;
    for (int i = 0; i < count; ++i)
        if (!internal::read_image_entry(job.f, images[i])) return job.f.status();
    // From here on a failure leaves the images loaded, and count is reused for the models.
    if (!job.f.read(count)) return -1;
    // A negative model count has a code of its own, unlike a negative image count, so it must be
    // tested before check_count.
    if (count < 0) return ZEL_NO_MODEL;
    if (!job.f.check_count(count, internal::kModelEntryBytes)) return ZEL_MALFORMED;
    models = allocate_entries<C_mdl_data>(count);
    if (count > 0 && !models) {
        model_count = -1;
        return ZEL_NO_MEMORY;
    }
    model_count = count;
    for (int i = 0; i < count; ++i)
        if (!internal::read_model_entry(job.f, models[i])) return job.f.status();
    return ZEL_OK;
}

int C_job_data::func_read_job_image_number()
{
    char path[ZEL_JOB_TEXT_SIZE];
    if (!internal::job_file_path(directory, name, path)) return -1;
    JobReader job(path);
    int32_t count;
    if (!job.opened || job.header != ZEL_OK) return -1;
    // All failures come back as -1, while 0 is a job without images. The record's own image_count
    // is not changed.
    return read_entry_count(job.f, internal::kImageEntryBytes, &count) == ZEL_OK ? count : -1;
}

int C_job_data::func_read_job_model_number()
{
    char path[ZEL_JOB_TEXT_SIZE];
    if (!internal::job_file_path(directory, name, path)) return -1;
    JobReader job(path);
    int32_t count = 0;
    if (!job.opened || job.header != ZEL_OK) return -1;
    if (read_entry_count(job.f, internal::kImageEntryBytes, &count) != ZEL_OK) return -1;
    // The model count lies behind the images: a file with 3 images is moved on by 3 * 3072 = 9216
    // bytes. The count was checked against the file just before.
    if (!skip_bytes(job.f, static_cast<int64_t>(count) * static_cast<int64_t>(internal::kImageEntryBytes))) return -1;
    return read_entry_count(job.f, internal::kModelEntryBytes, &count) == ZEL_OK ? count : -1;
}
