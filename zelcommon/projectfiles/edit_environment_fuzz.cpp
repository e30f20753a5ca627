// libFuzzer target: any bytes as an edit environment file, read through the model's file set.
#include <cstring>

#include "projectfiles/fuzz_file.h"
#include "zelcommon/edit_environment.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* path = zelfuzz::save_input(data, size);
    if (!path) return 0;
    C_mdl_files files;
    std::memset(files.environment_file, 0, sizeof files.environment_file);
    std::strncpy(files.environment_file, path, sizeof files.environment_file - 1);
    C_edit_environment env;
    env.func_set_default();
    env.func_read_env(&files);
    C_edit_environment copy;
    copy.func_copy_env(&env);
    return 0;
}
