// Drawing annotations: the covered area's outline, line figures with their layer's pen, text labels
// in a cell and along a baseline of their own, leaders, each entity culled by its box first.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "zelcommon/angles.h"
#include "zelcommon/project_files.h"
#include "zelcommon/strings_matrix.h"
#include "zelwincommon/symbols.h"
#include "zelwincommon/vector_annotations.h"

namespace {

using Layers = _orvane_vector_II_layer_symbols_;
using Unit = _orvane_VECTOR_II_UNIT_;
using Data = _orvane_VECTOR_II_DATA_;

// Layers after the hundredth get neither a pen nor a place in the list of numbers, so their units
// stay undrawn.
constexpr int kMaxPens = 100;

// The affine matrix of the positions: rows 0 and 1 of a 3 x 4 matrix.
struct Affine {
    // Bounds are inclusive and must be the same in free_dmatrix. The pointer can be null, which
    // pw_plot_vas_entities checks before use. Copies are barred, as two destructors would free the
    // same matrix.
    double** m = dmatrix(0, 2, 0, 3);
    Affine() = default;
    Affine(const Affine&) = delete;
    Affine& operator=(const Affine&) = delete;
    ~Affine()
    {
        if (m) free_dmatrix(m, 0, 2, 0, 3);
    }
};

// Closes whatever was opened on each early return of pw_plot_vas_entities, such as when the second
// fopen fails.
struct Files {
    FILE* vector = nullptr;
    FILE* data = nullptr;
    Files() = default;
    Files(const Files&) = delete;
    Files& operator=(const Files&) = delete;
    ~Files()
    {
        if (vector) std::fclose(vector);
        if (data) std::fclose(data);
    }
};

CPoint bitmap_point(const Cp_dbl2& image, const Cpp_image_bm_geometry* geometry)
{
    Cp_dbl2 p = image;
    const Cp_int2 b = geometry->pp_image_loc_zoomed_loc(&p);
    return CPoint(b.x, b.y);
}

CPoint bitmap_point(const _orvane_VECTOR_II_POINT_& point, double** affine, const Cpp_image_bm_geometry* geometry)
{
    return bitmap_point(zel_vas_to_img_dblloc(&point, affine), geometry);
}

// Points from index first on, as bitmap pixels.
std::vector<POINT> bitmap_points(const Data* data, int first, double** affine, const Cpp_image_bm_geometry* geometry)
{
    std::vector<POINT> out;
    for (int i = first; i < data->point_count; ++i) {
        const CPoint p = bitmap_point(data->points[i], affine, geometry);
        out.push_back({p.x, p.y});
    }
    return out;
}

void draw_outline(const _orvane_VECHEAD_& head, double** affine, CDC* dc, const Cpp_image_bm_geometry* geometry)
{
    // The header counts in tens of vector units: a width of 15 is an outline 150 wide.
    const double w = 10.0 * head.width, h = 10.0 * head.height;
    const double corners[5][2] = {{0, 0}, {w, 0}, {w, h}, {0, h}, {0, 0}};
    POINT outline[5];
    for (int k = 0; k < 5; ++k) {
        Cp_dbl2 c;
        c.x = corners[k][0];
        c.y = corners[k][1];
        const CPoint p = bitmap_point(zel_coo_to_img_dblloc(&c, affine), geometry);
        outline[k] = {p.x, p.y};
    }
    CPen black(PS_SOLID, 1, RGB(0, 0, 0));
    // The former pen goes back into the context before black is destroyed, since a GDI object must
    // not be deleted while it is selected.
    CPen* old = dc->SelectObject(&black);
    dc->Polyline(outline, 5);
    dc->SelectObject(old);
}

// The box's corners in image locations lie wholly outside the shown part.
bool culled(const Unit* unit, double** affine, const Cpp_image_bm_geometry* geometry)
{
    Cp_dbl2 a, b;
    a.x = unit->box[0][0], a.y = unit->box[0][1];
    b.x = unit->box[1][0], b.y = unit->box[1][1];
    // The affine may flip an axis, so the lower box corner need not be the lower one in the image.
    // With y' = 100 - y, 40 and 91 become 60 and 9, and min and max put them in order. A box that
    // only touches the edge of the shown part counts as outside.
    const Cp_dbl2 ia = zel_coo_to_img_dblloc(&a, affine), ib = zel_coo_to_img_dblloc(&b, affine);
    const Cp_int2 &lo = geometry->min_loc, &hi = geometry->max_loc;
    return std::min(ia.x, ib.x) >= hi.x || std::min(ia.y, ib.y) >= hi.y || std::max(ia.x, ib.x) <= lo.x ||
           std::max(ia.y, ib.y) <= lo.y;
}

}  // namespace

int pw_plot_vas_entity_zukei(const Unit*, const Data* data, double** affine, CDC* dc, Cpp_image_bm_geometry* geometry,
                             CPen* pen)
{
    const std::vector<POINT> points = bitmap_points(data, 0, affine, geometry);
    CPen* old = dc->SelectObject(pen);
    if (points.size() >= 2) dc->Polyline(points.data(), static_cast<int>(points.size()));
    dc->SelectObject(old);
    return 1;
}

// Returns 0 without a usable pen or font, 2 when there is nothing to draw and 1 when drawn. Point
// 0 is the cell's size; the text starts at point 2 and runs toward point 3.
int pw_plot_vas_entity_ank(const Unit*, const Data* data, double** affine, CDC* dc, Cpp_image_bm_geometry* geometry,
                           CPen* pen, CFont* font)
{
    uint32_t colour = 0;
    LOGFONT log{};
    if (!pen || pw_get_pen_color(pen, &colour) != 1 || !font || font->GetLogFont(&log) != 1) return 0;
    // The cell, the baseline's two points and the text's start.
    if (data->point_count < 4) return 2;
    Cp_dbl2 size;
    size.x = data->points[0].x;
    size.y = data->points[0].y;
    // The cell grows with the zoom: 8 by 12 image pixels at a scale of 2 make 16 by 24.
    const Cp_dbl2 cell = zel_vas_to_img_size(&size, affine), scale = geometry->scale;
    const int width = static_cast<int>(cell.x * scale.x), height = static_cast<int>(cell.y * scale.y);
    // The casts cut fractions, so 0.6 becomes 0. A width or height of 0 would make
    // CreateFontIndirect choose a size of its own instead of drawing nothing.
    if (width < 1 || height < 1) return 2;
    // The baseline's direction on the bitmap, whose rows grow downward: a baseline rising to the
    // right turns the text counterclockwise.
    const Cp_dbl2 p2 = zel_vas_to_img_dblloc(&data->points[2], affine);
    const Cp_dbl2 p3 = zel_vas_to_img_dblloc(&data->points[3], affine);
    const double dx = (p3.x - p2.x) * scale.x, dy = (p3.y - p2.y) * scale.y;
    // A baseline from (20, 80) to (40, 60) on the bitmap has dx 20 and dy -20; with dy negated
    // that is 45 degrees, and lfEscapement, in tenths of a degree, gets about 450.
    const double angle = get_angle_atan(0.0, 0.0, dx, -dy);
    log.lfWidth = width;
    log.lfHeight = height;
    log.lfEscapement = static_cast<int32_t>(angle * 57.29577951308232 * 10);
    CFont label;
    if (label.CreateFontIndirect(&log) != 1) return 0;
    CFont* old_font = dc->SelectObject(&label);
    const COLORREF old_colour = dc->SetTextColor(colour);
    const CPoint at = bitmap_point(p2, geometry);
    const std::string text = zel_vas_text_utf8(data->text, data->text_length);
    dc->TextOut(at.x, at.y, text.data(), static_cast<int>(text.size()));
    dc->SetTextColor(old_colour);
    dc->SelectObject(old_font);
    label.DeleteObject();
    // A leader from point 4 on.
    if (data->point_count > 5) {
        // Six points are the least, since 4 and 5 are needed for one segment.
        const std::vector<POINT> leader = bitmap_points(data, 4, affine, geometry);
        CPen* old_pen = dc->SelectObject(pen);
        dc->Polyline(leader.data(), static_cast<int>(leader.size()));
        dc->SelectObject(old_pen);
    }
    return 1;
}

int pw_plot_vas_entity_knj(const Unit*, const Data*, double**, CDC*, Cpp_image_bm_geometry*, CPen*, CFont*)
{
    return 1;
}

int pw_plot_vas_entity(const Unit* unit, const Data* data, double** affine, CDC* dc, Cpp_image_bm_geometry* geometry,
                       CPen* pen, CFont* font)
{
    if (unit->type == ZEL_VAS_LINE) return pw_plot_vas_entity_zukei(unit, data, affine, dc, geometry, pen);
    if (unit->type == ZEL_VAS_TEXT) return pw_plot_vas_entity_ank(unit, data, affine, dc, geometry, pen, font);
    return 1;
}

namespace {

// Results: 1 for drawn or out of view, 2 for a layer without a pen, 40 for data that cannot be
// read. The box test comes first, so a unit out of view costs no read from the data file.
int plot_unit(const Unit& unit, FILE* data_stream, double** affine, CDC* dc, Cpp_image_bm_geometry* geometry,
              int layer_count, const int* layer_numbers, CPen* pens, CFont* font)
{
    if (culled(&unit, affine, geometry)) return 1;
    // Invisible layers are listed as -1: a negative layer number never draws.
    if (unit.layer < 0) return 2;
    // A negative count gives an empty range instead of an end before the start.
    const int* end = layer_numbers + std::max(layer_count, 0);
    const int* found = std::find(layer_numbers, end, static_cast<int>(unit.layer));
    if (found == end) return 2;
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextAlign(TA_BOTTOM);
    Data data{};
    if (zel_read_alloc_data_for_unit(data_stream, &unit, &data) != 1) return 40;
    // The place of the number in the list is also the place of its pen. A label too short or too
    // small to draw still counts as 1, as the result is not kept.
    pw_plot_vas_entity(&unit, &data, affine, dc, geometry, &pens[found - layer_numbers], font);
    zel_release_vas_data(&data);
    return 1;
}

}  // namespace

int pw_read_plot_vas_entity(FILE* vector, FILE* data_stream, int index, double** affine, CDC* dc,
                            Cpp_image_bm_geometry* geometry, int layer_count, const int* layer_numbers, CPen* pens,
                            CFont* font)
{
    Unit unit;
    if (zel_read_nth_vr_unit(vector, index, &unit) != 1) return 40;
    return plot_unit(unit, data_stream, affine, dc, geometry, layer_count, layer_numbers, pens, font);
}

int pw_plot_vas_entities(const char* vector_path, const char* data_path, const char* layer_path,
                         const char* affine_path, CDC* dc, CFont* font, Cpp_image_bm_geometry* geometry,
                         CProgressCtrl* progress)
{
    Files files;
    files.vector = std::fopen(vector_path, "rb");
    if (!files.vector) return 42;
    files.data = std::fopen(data_path, "rb");
    if (!files.data) return 42;
    Affine affine;
    if (!affine.m) return 51;
    int kind = 0;
    if (pp_read_affin_params(affine_path, &kind, affine.m) != 1) return 2;
    _orvane_VECHEAD_ head;
    if (zel_read_vr_head(files.vector, &head) != 1) return 40;
    draw_outline(head, affine.m, dc, geometry);

    // Without a readable layer file no layer is drawn.
    Layers layers{};
    // With n at 0 the search in plot_unit has an empty list, so the null pens are not reached.
    int n = 0;
    std::vector<int> numbers;
    std::unique_ptr<CPen[]> pens;
    if (pp_read_alloc_vas_layers(layer_path, &layers) == 1) {
        n = std::clamp(layers.count, 0, kMaxPens);
        numbers.resize(n);
        pens = std::make_unique<CPen[]>(n);
        for (int k = 0; k < n; ++k) {
            const int number = layers.layers[k].layer;
            // The -1 cannot match a unit, since plot_unit turns negative layers away before it
            // searches.
            numbers[k] = layers.layers[k].visible ? number : -1;
            zel_vas_set_layer_pen(number, &layers, &pens[k]);
        }
    }
    // The pens are made from the layer list, so it is released only after the loop.
    zel_release_vas_layers(&layers);

    if (progress) {
        progress->ShowWindow(SW_SHOW);
        progress->SetStep(1);
        progress->SetRange32(0, head.units - 1);
    }
    // An entity whose data cannot be read is skipped and reported once the rest is drawn.
    int rc = 1;
    for (int i = 0; i < head.units; ++i) {
        Unit unit;
        if (zel_read_nth_vr_unit(files.vector, i, &unit) != 1) {
            rc = 40;  // the vector file ends before its units do
            break;
        }
        const int drawn = plot_unit(unit, files.data, affine.m, dc, geometry, n, numbers.data(), pens.get(), font);
        // Units on layers without a pen or with unreadable data do not move the bar. Position i
        // fits the range 0 to units - 1.
        if (drawn == 1 && progress) progress->SetPos(i);
        // The loop goes on here, since units are read by index and the next one's data may still
        // be readable.
        if (drawn == 40) rc = 40;
    }
    for (int k = 0; k < n; ++k) pens[k].DeleteObject();
    return rc;
}
