// The file names of a DTM data set and the kind a text names.
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

#include "dtm/data_set_files.h"
#include "projectfiles/fixed_fields.h"
#include "zelcommon/dtm.h"
#include "zelcommon/language.h"

namespace {

// Only the first three letters decide, in either case, so "tin_model" is a TIN. A shorter text
// such as "la" leaves a zero in head and matches neither kind; null gives -1.
int kind_of(const char* text, bool upper_case_in_place)
{
    if (!text) return -1;
    char head[3] = {};
    for (size_t i = 0; i < 3 && text[i]; ++i)
        head[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
    // Casting const away is sound only because true comes solely from the overload that takes a
    // writable char*. The whole text is changed, even when it names no kind.
    if (upper_case_in_place) {
        char* t = const_cast<char*>(text);
        for (; *t; ++t) *t = static_cast<char>(std::toupper(static_cast<unsigned char>(*t)));
    }
    if (std::strncmp(head, "LAT", 3) == 0) return ZEL_DTM_LATTICE;
    if (std::strncmp(head, "TIN", 3) == 0) return ZEL_DTM_TIN;
    return -1;
}

// The length is bounded by the field, so a field filled to its last byte without a terminator is
// not read past its end.
template <size_t N>
std::string_view text_of(const char (&field)[N])
{
    return std::string_view(field, strnlen(field, N));
}

}  // namespace

int ppf_dtm_data_names(pp_dtm_filnam* f)
{
    std::string dir(text_of(f->directory));
    // An empty directory stays empty, which gives the relative "hill.tex" and not "/hill.tex".
    if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
    const std::string_view name = text_of(f->name);
    bool fits = name.size() < sizeof f->name;
    // A failure is only noted and the remaining paths are still composed; the result is decided
    // once, after the last.
    auto put = [&](char(&out)[256], const char* ext) {
        if (!internal::compose_path(out, {dir, name, ext})) fits = false;
    };
    put(f->node_path, ".nod");
    put(f->triangle_path, ".tri");
    put(f->point_path, ".pnt");
    put(f->lattice_path, ".plt");
    put(f->correction_path, "_corr.plt");
    put(f->pmatch_path, ".pmp");
    put(f->index_path, ".dtx");
    put(f->extended_path, ".tex");
    if (fits) return ZEL_OK;
    // All eight go together: "_corr.plt" is longer than the other endings, so one path can fail
    // where the rest fit, and a caller must not find a partial set.
    for (char* p : {f->node_path, f->triangle_path, f->point_path, f->lattice_path, f->correction_path, f->pmatch_path,
                    f->index_path, f->extended_path})
        std::memset(p, 0, 256);
    return ZEL_NAME_TOO_LONG;
}

namespace internal {

int data_set_names(const char* name, const char* drive, const char* directory, pp_dtm_filnam* f)
{
    *f = pp_dtm_filnam();
    (void)drive;  // paths here have no drives
    // The lengths must stay below the field sizes to leave room for the terminator, which the
    // copies below do not write; it comes from the fresh, zeroed structure.
    const size_t n = std::strlen(name), d = std::strlen(directory);
    if (n >= sizeof f->name || d >= sizeof f->directory) return ZEL_NAME_TOO_LONG;
    std::memcpy(f->name, name, n);
    std::memcpy(f->directory, directory, d);
    return ppf_dtm_data_names(f);
}

void name_the_list(const pp_dtm_filnam& f, int kind, Cp_tri_list* list)
{
    std::memset(list->name, 0, sizeof list->name);
    std::memset(list->path, 0, sizeof list->path);
    list->kind = kind;
    // Copies as many bytes as the list's field holds, so the source field must be at least that
    // long.
    std::memcpy(list->name, f.name, sizeof list->name);
    std::memcpy(list->path, f.directory, sizeof list->path);
}

// "/data/hill.nod" gives "/data" and "hill". The dot is looked for after the last separator only,
// so a dot in a folder name does no harm, and a leading dot is kept as part of the name.
void split_data_set_path(const char* path, std::string* directory, std::string* name)
{
    const std::string p(path);
    const size_t slash = p.find_last_of("/\\");
    *directory = slash == std::string::npos ? std::string() : p.substr(0, slash);
    // For "/hill.nod" the part before the slash is empty, which would turn the root into a
    // relative path.
    if (slash == 0) *directory = "/";
    std::string base = slash == std::string::npos ? p : p.substr(slash + 1);
    const size_t dot = base.rfind('.');
    if (dot != std::string::npos && dot > 0) base.resize(dot);
    *name = base;
}

}  // namespace internal

int ppu_dtm_data_type(char* text) { return kind_of(text, true); }

int ppu_dtm_data_type(const char* text) { return kind_of(text, false); }
