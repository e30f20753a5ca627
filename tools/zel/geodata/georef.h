#pragma once
// A north-up georeference as GDAL's geotransform has it: the outer corner of the upper-left pixel
// and the pixel size (x to the right, y upwards on the map, rows downwards).
namespace zelgeo {

struct Georef {
    bool known = false;
    double origin_x = 0;  // left edge of column 0
    double origin_y = 0;  // top edge of row 0
    double pixel_x = 0;   // positive
    double pixel_y = 0;   // positive: a row down is pixel_y down on the map
};

}  // namespace zelgeo
