#pragma once
// Forwards to the support library's byte order, for code written before it; new code includes
// "zelsupport/byte_order.h".
#include "zelsupport/byte_order.h"

namespace internal {
using zelsupport::ByteOrder;
using zelsupport::decode;
using zelsupport::encode_little;
using zelsupport::uint_of;
}  // namespace internal
