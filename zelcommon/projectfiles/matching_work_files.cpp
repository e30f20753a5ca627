// The work and result files of point and interval matching: their names in the job directory, and
// their removal, which touches only files whose names have that form.
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "projectfiles/fixed_fields.h"
#include "zelcommon/files.h"
#include "zelcommon/matching_files.h"

namespace {

// True when name has the form of pattern, in which '#' stands for a decimal integer.
bool has_form(std::string_view name, std::string_view pattern)
{
    size_t i = 0;
    for (char p : pattern) {
        if (p != '#') {
            if (i >= name.size() || name[i] != p) return false;
            ++i;
            continue;
        }
        if (i < name.size() && name[i] == '-') ++i;
        const size_t digits = i;
        while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i]))) ++i;
        if (i == digits) return false;
    }
    return i == name.size();
}

std::string_view file_name(std::string_view path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// One name into its 256-byte field, cleared first: false (left cleared) when it does not fit with
// its NUL.
template <size_t N>
bool set_name(char (&field)[N], const std::string& name)
{
    std::memset(field, 0, N);
    return name.size() < N && internal::set_field(field, name);
}

template <typename... Args>
std::string formatted(const char* format, Args... args)
{
    const int n = std::snprintf(nullptr, 0, format, args...);
    std::string s(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    std::snprintf(s.data(), s.size() + 1, format, args...);
    return s;
}

// The job directory, job name and model name of a model's file set.
template <typename Params>
void copy_model_names(const C_mdl_files* files, Params* p)
{
    std::memcpy(p->job_directory, files->job_directory, sizeof p->job_directory);
    std::memcpy(p->job_name, files->job_name, sizeof p->job_name);
    std::memcpy(p->model_name, files->model_name, sizeof p->model_name);
}

// Deletes the file of a field when it exists and its name has the form; says so when it is left.
template <size_t N>
void remove_work_file(const char (&field)[N], std::string_view form, const char* routine)
{
    const std::string path(internal::field_view(field));
    if (path.empty() || ::access(path.c_str(), F_OK) != 0) return;
    if (!has_form(file_name(path), form)) {
        DbgPrintf("zel_matching", routine, "%s is no work file of matching: left.\n", path.c_str());
        return;
    }
    if (::unlink(path.c_str()) != 0)
        DbgPrintf("zel_matching", routine, "%s could not be removed: %s.\n", path.c_str(), std::strerror(errno));
}

int cleared_file_name(const char* directory, const char* name, const char* extension, int number, char* out)
{
    std::memset(out, 0, ZEL_MATCH_TEXT_SIZE);
    return zel_parameter_file_name(directory, name, extension, number, out);
}

}  // namespace

int pmatch_file_names(const C_mdl_files* files, _zel_pmatch_params_* p, int a, int b)
{
    copy_model_names(files, p);
    const std::string dir(internal::field_view(p->job_directory));
    bool fits = true;
    for (int i = 0; i < 2; ++i) {
        fits &= set_name(p->fphoto[i], formatted("%s/%s%d_%d_%s%1d%s", dir.c_str(), "ppp", a, b, "pht", i, ".pch"));
        fits &= set_name(p->fmasks[i], formatted("%s/%s%d_%d_%s%1d%s", dir.c_str(), "ppp", a, b, "msk", i, ".pch"));
    }
    return fits ? 1 : ZEL_NAME_TOO_LONG;
}

int pmatch_remove_files(const _zel_pmatch_params_* p)
{
    for (int i = 0; i < 2; ++i) {
        remove_work_file(p->fphoto[i], "ppp#_#_pht#.pch", "pmatch_remove_files");
        remove_work_file(p->fmasks[i], "ppp#_#_msk#.pch", "pmatch_remove_files");
    }
    return 1;
}

int pmatch_info_file_name(const char* directory, int number, char* out)
{
    return cleared_file_name(directory, "zel_match", "pmp", number, out);
}

int IntmatchFileNames(const C_mdl_files* files, _int_match_parameters_* p, int a, int b)
{
    copy_model_names(files, p);
    DbgPrintf("zel_matching", "IntmatchFileNames", "Model %s.\n",
              std::string(internal::field_view(p->model_name)).c_str());
    const std::string dir(internal::field_view(p->job_directory));
    bool fits = true;
    for (int i = 0; i < 2; ++i) {
        fits &= set_name(p->photo_files[i], formatted("%s/IM%d_%d_photo%1d%s", dir.c_str(), a, b, i, ".tmp"));
        fits &= set_name(p->mask_files[i], formatted("%s/IM%d_%d_vmask%1d%s", dir.c_str(), a, b, i, ".tmp"));
    }
    fits &= set_name(p->ground_file, formatted("%s/orvane%d_%d.%s", dir.c_str(), a, b, "im_grnd"));
    fits &= set_name(p->vector_file, formatted("%s/orvane%d_%d.%s", dir.c_str(), a, b, "im_vctr"));
    return fits ? 1 : ZEL_NAME_TOO_LONG;
}

int RemoveIntmatchFileNames(const _int_match_parameters_* p)
{
    for (int i = 0; i < 2; ++i) {
        remove_work_file(p->photo_files[i], "IM#_#_photo#.tmp", "RemoveIntmatchFileNames");
        remove_work_file(p->mask_files[i], "IM#_#_vmask#.tmp", "RemoveIntmatchFileNames");
    }
    remove_work_file(p->ground_file, "orvane#_#.im_grnd", "RemoveIntmatchFileNames");
    remove_work_file(p->vector_file, "orvane#_#.im_vctr", "RemoveIntmatchFileNames");
    return 1;
}

int IntmatchInfoFile(const char* directory, int number, char* out)
{
    return cleared_file_name(directory, "orvane", "im_para", number, out);
}
