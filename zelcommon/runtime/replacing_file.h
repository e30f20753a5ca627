#pragma once
// Forwards to the support library, for code written before it; new code includes
// "zelsupport/replacing_file.h" and "zelsupport/temporary_files.h".
#include "zelsupport/replacing_file.h"
#include "zelsupport/temporary_files.h"

namespace internal {
using zelsupport::create_exclusive;
using zelsupport::ReplacingFile;
using zelsupport::unpredictable_token;
}  // namespace internal
