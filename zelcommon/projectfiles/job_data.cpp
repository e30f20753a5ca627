// A job in memory: its lists, changes to them, the same changes on the job file, and its listing.
#include <cstdlib>
#include <cstring>

#include "projectfiles/fixed_fields.h"
#include "projectfiles/job_file.h"

using internal::field_view;
using internal::text_arg;

namespace {

// Compares whole names byte for byte, so case counts, and gives the lowest matching index or -1. A
// count of zero or below runs no loop and also gives -1.
template <typename T>
int find_by_name(const T* entries, int count, const char* wanted)
{
    std::string_view name = text_arg(wanted);
    for (int i = 0; i < count; ++i)
        if (field_view(entries[i].name) == name) return i;
    return -1;
}

// Replace the entry of the same name or append one (the array grows by one).
template <typename T>
int add_by_name(T*& entries, int& count, const T& entry)
{
    // func_read_job_data leaves a count of -1 and a null array when memory runs out; starting
    // again from zero lets such a record take entries.
    if (count < 0) count = 0;
    std::string_view name = field_view(entry.name);
    for (int i = 0; i < count; ++i)
        if (field_view(entries[i].name) == name) {
            // Overwriting in place keeps the entry's index and the order of the list, and needs no
            // memory.
            entries[i] = entry;
            return ZEL_OK;
        }
    // The result goes into its own pointer, so on failure the old array and its count still stand.
    // With a null array realloc acts as malloc, which covers the first entry. Success may move the
    // array, so pointers into it go stale.
    T* grown = static_cast<T*>(std::realloc(entries, (static_cast<size_t>(count) + 1) * sizeof(T)));
    if (!grown) return ZEL_NO_MEMORY;
    entries = grown;
    entries[count++] = entry;
    return ZEL_OK;
}

// Closes the gap and keeps the order: taking index 1 out of 3 entries moves 3 - 1 - 1 = 1 entry
// down, and the count becomes 2. The array is not shrunk; func_release_job_data frees it, even at
// a count of zero.
template <typename T>
int remove_by_name(T* entries, int& count, const char* wanted)
{
    int i = find_by_name(entries, count, wanted);
    if (i < 0) return ZEL_NOTHING_TO_REMOVE;
    // Source and destination overlap when more than one entry moves, hence memmove and not memcpy.
    // For the last entry the length is zero.
    std::memmove(static_cast<void*>(entries + i), entries + i + 1, static_cast<size_t>(count - i - 1) * sizeof(T));
    --count;
    return ZEL_OK;
}

// Read the job file into a temporary record, change it, write it back, release it.
template <typename Change>
int change_job_file(const C_job_data& job, Change change)
{
    // Built empty and then filled by copying raw bytes: a full field has no terminator and could
    // not be passed to the constructor as a C string. The caller's lists take no part.
    C_job_data copy(nullptr, nullptr, nullptr);
    std::memcpy(copy.drive, job.drive, sizeof copy.drive);
    std::memcpy(copy.directory, job.directory, sizeof copy.directory);
    std::memcpy(copy.name, job.name, sizeof copy.name);
    int rc = copy.func_read_job_data();
    // Each step runs only if the one before gave ZEL_OK, so removing a name that is not there
    // leaves the file unwritten.
    if (rc == ZEL_OK) rc = change(copy);
    if (rc == ZEL_OK) rc = copy.func_write_job_data();
    // Needed after a failed read too, since reading can stop with the image array already
    // allocated.
    copy.func_release_job_data();
    return rc;
}

void print_text(FILE* out, const char* label, std::string_view text)
{
    // The length is passed with the text because a full field has no NUL to stop at.
    std::fprintf(out, "%s%.*s.\n", label, static_cast<int>(text.size()), text.data());
}

}  // namespace

C_job_data::C_job_data() : C_job_data(nullptr, nullptr, nullptr) {}

// Null arrays and zero counts make a fresh record ready for adding, reading or releasing. A
// constructor has no return code; func_set_job_data is the way to learn that a part does not fit.
C_job_data::C_job_data(const char* drive_, const char* directory_, const char* name_)
    : image_count(0), images(nullptr), model_count(0), models(nullptr)
{
    std::memset(drive, 0, sizeof drive);
    std::memset(directory, 0, sizeof directory);
    std::memset(name, 0, sizeof name);
    internal::set_field(drive, text_arg(drive_));
    internal::set_field(directory, text_arg(directory_));
    internal::set_field(name, text_arg(name_));
}

int C_job_data::func_set_job_data(const char* drive_, const char* directory_, const char* name_)
{
    // All three parts are checked before one is stored, so a refusal leaves the record as it was.
    if (!internal::fits_field(text_arg(drive_), sizeof drive) ||
        !internal::fits_field(text_arg(directory_), sizeof directory) ||
        !internal::fits_field(text_arg(name_), sizeof name))
        return ZEL_NAME_TOO_LONG;
    internal::set_field(drive, text_arg(drive_));
    internal::set_field(directory, text_arg(directory_));
    internal::set_field(name, text_arg(name_));
    return ZEL_OK;
}

int C_job_data::func_job_file(char* path) const
{
    char composed[ZEL_JOB_TEXT_SIZE];
    if (!internal::job_file_path(directory, name, composed)) {
        path[0] = '\0';
        return ZEL_NAME_TOO_LONG;
    }
    // Copies the whole buffer whatever the length of the path, so the caller's buffer must hold
    // ZEL_JOB_TEXT_SIZE bytes.
    std::memcpy(path, composed, sizeof composed);
    return ZEL_OK;
}

int C_job_data::func_find_image(const char* image_name) const { return find_by_name(images, image_count, image_name); }
int C_job_data::func_find_model(const char* model_name) const { return find_by_name(models, model_count, model_name); }
// Changes the list in memory only; the file follows when func_write_job_data is called. The entry
// is copied, so the caller keeps its own.
int C_job_data::func_add_image(const C_img_data* image) { return add_by_name(images, image_count, *image); }
int C_job_data::func_add_model(const C_mdl_data* model) { return add_by_name(models, model_count, *model); }
int C_job_data::func_remove_image(const char* image_name) { return remove_by_name(images, image_count, image_name); }
int C_job_data::func_remove_model(const char* model_name) { return remove_by_name(models, model_count, model_name); }

// The lambda works on the temporary job that was read from the file, so this record supplies only
// the directory and name.
int C_job_data::func_add_image_to_file(const C_img_data* image)
{
    return change_job_file(*this, [&](C_job_data& j) { return j.func_add_image(image); });
}
int C_job_data::func_remove_image_from_file(const char* image_name)
{
    return change_job_file(*this, [&](C_job_data& j) { return j.func_remove_image(image_name); });
}
int C_job_data::func_add_model_to_file(const C_mdl_data* model)
{
    return change_job_file(*this, [&](C_job_data& j) { return j.func_add_model(model); });
}
int C_job_data::func_remove_model_from_file(const char* model_name)
{
    return change_job_file(*this, [&](C_job_data& j) { return j.func_remove_model(model_name); });
}

int C_job_data::func_copy_image_data(int index, const C_img_data* image)
{
    // The last valid index is image_count - 1. The new name is not compared with the others;
    // should two entries end up with one name, the finders return the lower index.
    if (index < 0 || index >= image_count) return ZEL_NO_IMAGE;
    images[index] = *image;
    return ZEL_OK;
}

int C_job_data::func_copy_model_data(int index, const C_mdl_data* model)
{
    if (index < 0 || index >= model_count) return ZEL_NO_MODEL;
    models[index] = *model;
    return ZEL_OK;
}

int C_job_data::func_read_job_model(const char* model_name, C_mdl_data* model) const
{
    int i = func_find_model(model_name);
    if (i < 0) return ZEL_NO_MODEL;
    *model = models[i];
    return ZEL_OK;
}

int C_job_data::func_read_job_model_image(const C_mdl_data* model, C_img_data* left, C_img_data* right) const
{
    // A model's image field may be full and lack a terminator, so it is viewed with a size limit
    // here and not passed to func_find_image as a C string.
    auto find = [&](const char* field) {
        std::string_view wanted = field_view(field, ZEL_JOB_TEXT_SIZE);
        for (int i = 0; i < image_count; ++i)
            if (field_view(images[i].name) == wanted) return i;
        return -1;
    };
    int l = find(model->left_image), r = find(model->right_image);
    // Each side is copied on its own: with left found and right missing, *left is filled, *right
    // keeps its value and the result is ZEL_NO_IMAGE.
    if (l >= 0) *left = images[l];
    if (r >= 0) *right = images[r];
    return l >= 0 && r >= 0 ? ZEL_OK : ZEL_NO_IMAGE;
}

void C_job_data::func_release_job_data()
{
    std::free(images);
    std::free(models);
    // Nulling the pointers makes a second release harmless, as free accepts null. Another record
    // copied from this one still points at the freed arrays.
    images = nullptr;
    models = nullptr;
    image_count = 0;
    model_count = 0;
}

void C_job_data::func_print_job_definition(FILE* out) const
{
    print_text(out, "JOB DRIVE    : ", field_view(drive));
    print_text(out, "JOB DIRECTORY: ", field_view(directory));
    print_text(out, "JOB NAME     : ", field_view(name));
    std::fprintf(out, "NUMBER OF IMAGE( S ): %d.\n", image_count);
    for (int i = 0; i < image_count; ++i) {
        // Entries are shown counted from 1, while the index that the other methods take starts at
        // 0.
        std::fprintf(out, "\nIMAGE         : %d / %d.\n", i + 1, image_count);
        print_text(out, "IMAGE DRIVE   : ", field_view(images[i].drive));
        print_text(out, "IMAGE DIR     : ", field_view(images[i].directory));
        print_text(out, "IMAGE NAME    : ", field_view(images[i].name));
    }
    std::fprintf(out, "NUMBER OF MODEL( S ): %d.\n", model_count);
    for (int i = 0; i < model_count; ++i) {
        std::fprintf(out, "\nMODEL       : %d / %d.\n", i + 1, model_count);
        print_text(out, "MODEL NAME  : ", field_view(models[i].name));
        print_text(out, "LEFT IMAGE  : ", field_view(models[i].left_image));
        print_text(out, "RIGHT IMAGE : ", field_view(models[i].right_image));
    }
}
