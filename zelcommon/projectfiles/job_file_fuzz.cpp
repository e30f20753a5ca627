// libFuzzer target: any bytes as a job file, read whole, by its counts and entry by entry.
#include <cstring>
#include <string>

#include "projectfiles/fuzz_file.h"
#include "zelcommon/project_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* path = zelfuzz::save_input(data, size);
    if (!path) return 0;
    std::string p(path);
    std::string dir = p.substr(0, p.rfind('/') + 1), name = p.substr(dir.size(), p.size() - dir.size() - 4);
    std::string job_path = dir + name + ".job";
    std::rename(path, job_path.c_str());
    C_job_data job("", dir.c_str(), name.c_str());
    if (job.func_read_job_data() == 1 && job.image_count > 0) {
        C_img_data left, right;
        // A full field has no NUL: bounded copies make the C strings.
        std::string left_name(job.images[0].name, ::strnlen(job.images[0].name, 256));
        std::string right_name(job.images[job.image_count - 1].name,
                               ::strnlen(job.images[job.image_count - 1].name, 256));
        C_mdl_data model("m", left_name.c_str(), right_name.c_str());
        job.func_read_job_model_image(&model, &left, &right);
    }
    job.func_release_job_data();
    int images = job.func_read_job_image_number();
    job.func_read_job_model_number();
    C_img_data image;
    image.func_read_job_nth_image(job_path.c_str(), images > 0 ? images - 1 : 0);
    C_mdl_data model;
    model.func_read_job_nth_model("", dir.c_str(), name.c_str(), 0);
    return 0;
}
