#pragma once
// Internal: what the data set loaders share: the file names of a set and the naming of the list.
#include <string>

#include "zelcommon/dtm.h"

namespace internal {

// The names of the set: 1, or 49 when the name, the directory or a path does not fit its field.
int data_set_names(const char* name, const char* drive, const char* directory, pp_dtm_filnam* f);
// Clears the list's name and path, then sets the kind, the set's name and its directory.
void name_the_list(const pp_dtm_filnam& f, int kind, Cp_tri_list* list);
// DIR/NAME.EXT -> DIR and NAME (the extension dropped; no directory: empty).
void split_data_set_path(const char* path, std::string* directory, std::string* name);

}  // namespace internal
