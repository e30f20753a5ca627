#pragma once
// Forwards to the support library, for code written before it; new code includes
// "zelsupport/number_text.h" and "zelsupport/replacing_file.h".
#include "zelsupport/number_text.h"
#include "zelsupport/replacing_file.h"

namespace internal {
using zelsupport::c_atof;
using zelsupport::c_atoi;
using zelsupport::fixed6;
using zelsupport::write_file_atomically;
}  // namespace internal
