#pragma once
// Forwards to the support library's path splitter, for code written before it.
#include "zelsupport/paths.h"

namespace internal {
using zelsupport::is_separator;
using zelsupport::PathParts;
using zelsupport::PathSyntax;
using zelsupport::split_path;
}  // namespace internal
