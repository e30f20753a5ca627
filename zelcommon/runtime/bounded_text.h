#pragma once
// Forwards to the support library's fixed fields, for code written before it.
#include "zelsupport/paths.h"

namespace internal {
using zelsupport::compose_field;
using zelsupport::field_text;
}  // namespace internal
