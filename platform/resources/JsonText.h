#pragma once
// A quick reader for the common case of content JSON: a well-formed document with no key given
// twice in one object. It builds the same value nlohmann's parser would (non-negative whole
// numbers unsigned, negative ones signed, the rest doubles, strings as UTF-8), in a single pass
// over the text with no token buffer and no per-character callbacks, which makes it several times
// faster; every start reads several hundred kilobytes of content.
//
// It gives up (false) on anything else: a syntax error, a key given twice, nesting deeper than
// `maxDepth`, a number out of a double's range, bytes that are not UTF-8, a \u escape of a
// surrogate half. The caller then reads the text with the full parser, which reports the fault
// in its own words (and accepts the rare valid document given up on here).

#include <string_view>

#include "platform/core/Json.h"

namespace Tarvio::Engine {

/// Parses `text` into `out` when it is a plain, well-formed document (see above); false, with
/// `out` unspecified, otherwise.
bool ReadPlainJson(std::string_view text, int maxDepth, Json& out);

}  // namespace Tarvio::Engine
