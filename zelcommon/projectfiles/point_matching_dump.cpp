// The printed form of the point matching parameters.
#include <cmath>
#include <cstdio>
#include <string>

#include "projectfiles/fixed_fields.h"
#include "zelcommon/matching_files.h"

namespace {

// Prints a set of point matching parameters to standard output as a fixed table.
// pmatch_print_pmp_para prints a struct already in memory: texts, corners, the sizes derived from
// them, then the numbers. pmatch_print_pmp_file reads the struct from a file first and passes it
// on. Both return 1 when the table was printed.
const char kHyphens[] = "------------------------------------------------------------\n";

template <size_t N>
void print_text(const char* format, const char (&field)[N])
{
    // The field's text need not end in a zero byte, so it is copied into a string that does. The
    // format must hold exactly one %s.
    std::printf(format, std::string(internal::field_view(field)).c_str());
}

const char* truth(int v) { return v ? "TRUE" : "FALSE"; }

double planar_distance(const Cp_dbl2& a, const Cp_dbl2& b) { return std::hypot(b.x - a.x, b.y - a.y); }

}  // namespace

int pmatch_print_pmp_para(const _zel_pmatch_params_* p)
{
    std::fputs(kHyphens, stdout);
    std::fputs("** ZEL PMATCH PARAMETERS:\n", stdout);
    std::fputs(kHyphens, stdout);
    print_text("** job_directory  = %s.\n", p->job_directory);
    print_text("** job_name       = %s.\n", p->job_name);
    print_text("** model_name     = %s.\n", p->model_name);
    print_text("** data_name      = %s.\n", p->data_name);
    print_text("** data_directory = %s.\n", p->data_directory);
    print_text("** fphoto         = %s.\n", p->fphoto[0]);
    print_text("**                = %s.\n", p->fphoto[1]);
    print_text("** fmasks         = %s.\n", p->fmasks[0]);
    print_text("**                = %s.\n", p->fmasks[1]);
    std::fputs("** \n", stdout);

    std::fputs("**  : photo_left ####### : photo_right ###### : ground_rect ###########\n", stdout);
    for (int i = 0; i < 4; ++i)
        std::printf("** %1d: %9.2f,%9.2f: %9.2f,%9.2f: %11.2f,%11.2f.\n", i, p->photo_left[i].x, p->photo_left[i].y,
                    p->photo_right[i].x, p->photo_right[i].y, p->ground_rect[i].x, p->ground_rect[i].y);
    std::fputs("** \n", stdout);

    // Width is x of corner 1 minus x of corner 0, height is y of corner 3 minus y of corner 0.
    // Corners (10,20), (110,20) and (10,80) give 100 by 60; the sign is kept, so another corner
    // order prints negative sizes.
    std::printf("## SIZE ON LEFT PHOTO:  %11.3fX * %11.3fY.\n", p->photo_left[1].x - p->photo_left[0].x,
                p->photo_left[3].y - p->photo_left[0].y);
    std::printf("## SIZE ON RIGHT PHOTO: %11.3fX * %11.3fY.\n", p->photo_right[1].x - p->photo_right[0].x,
                p->photo_right[3].y - p->photo_right[0].y);
    // On the ground the sides may run at an angle, so their true lengths are taken: from (0,0) to
    // (30,40) is 50.
    std::printf("## SIZE ON GROUND:      %11.3fX * %11.3fY.\n", planar_distance(p->ground_rect[0], p->ground_rect[1]),
                planar_distance(p->ground_rect[0], p->ground_rect[3]));
    std::fputs("** \n", stdout);

    std::printf("** RECTANGLE      = %4d.\n", p->rectangle);
    std::printf("** NPOINTS        = %4d.\n", p->npoints);
    std::printf("** NROWS          = %4d.\n", p->nrows);
    std::printf("** NCOLS          = %4d.\n", p->ncols);
    std::printf("** ORIG_NROWS     = %4d.\n", p->orig_nrows);
    std::printf("** ORIG_NCOLS     = %4d.\n", p->orig_ncols);
    std::printf("** NSTEP          = %4d.\n", p->nstep);
    std::printf("** WINDOW_SIZE    = %4d.\n", p->window_size);
    std::printf("** NORMALIZED     = %s.\n", truth(p->normalized));
    std::printf("** USE_MASK       = %s.\n", truth(p->use_mask));
    std::printf("** LATTICE_SIZE   = %8.2f.\n", p->lattice_size);
    std::printf("** Z_RANGE        = %8.2f.\n", p->z_range);
    std::printf("** MAX_ANGLE  rad = %8.2f.\n", p->max_angle);
    // The factor is 180/pi, so 0.7854 rad prints as 45.00.
    std::printf("** MAX_ANGLE  deg = %8.2f.\n", p->max_angle * 57.29577951308232);
    std::printf("** AVERAGE_HEIGHT = %8.2f.\n", p->average_height);
    std::printf("** Z_ACCURACY     = %8.2f.\n", p->z_accuracy);
    std::fputs(kHyphens, stdout);
    std::fflush(stdout);
    return 1;
}

int pmatch_print_pmp_file(const char* path)
{
    // Printed before the read because the reader echoes values to the same output.
    std::printf("** para. file     = %s.\n", path);
    _zel_pmatch_params_ p;
    if (pp_read_zel_pmatch_params(path, &p) != ZEL_OK) {
        // Flushing first keeps the error message after the output that led up to it when both
        // streams go to one place.
        std::fflush(stdout);
        std::fprintf(stderr, "FAILED IN READING %s.\n", path);
        return 0;
    }
    return pmatch_print_pmp_para(&p);
}
