// libFuzzer target: any bytes as a camera file and as the header of a tiled image.
#include "projectfiles/fuzz_file.h"
#include "zelcommon/project_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* path = zelfuzz::save_input(data, size);
    if (!path) return 0;
    _orvane_camera_information_ camera;
    ClearCameraInfo(&camera);
    ReadCameraInfo(path, &camera);
    char name[16];
    pp_read_image_camera_name(path, name);
    Cpp_img_files files(path);
    return 0;
}
