#pragma once
// Internal: the job file (id 2050): after the header, no tags and no end tag, but
//   image count, images (drive, directory, name: widened names of 256),
//   model count, models (name of 32, left image and right image of 256).
#include <cstdint>
#include <string>

#include "projectfiles/tagged_file_io.h"
#include "zelcommon/project_files.h"

namespace internal {

inline constexpr int32_t kJobFileId = 2050;
inline constexpr size_t kImageEntryBytes = 3 * 256 * 4;
inline constexpr size_t kModelEntryBytes = (32 + 256 + 256) * 4;

bool write_image_entry(TaggedFile& f, const C_img_data& image);
bool read_image_entry(TaggedFile& f, C_img_data& image);
bool write_model_entry(TaggedFile& f, const C_mdl_data& model);
bool read_model_entry(TaggedFile& f, C_mdl_data& model);

// directory + name + ".job" of a job's stored parts (the drive left out): false when too long.
bool job_file_path(const char* directory, const char* name, char (&path)[ZEL_JOB_TEXT_SIZE]);

}  // namespace internal
