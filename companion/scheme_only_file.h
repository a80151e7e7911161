// Whether a file that -o would replace holds only a scheme. A file that also holds other
// settings (a whole kitty.conf, a terminal's settings.json, an alacritty.toml with its fonts)
// would lose them, so writing a scheme over it is refused.
#pragma once

#include <string>

#include "common/result.h"
#include "scheme/formats.h"

namespace zoreva {

// Done when `file` is empty, missing, blank, or a scheme of `format` that holds nothing but
// what the format's writer writes (comment lines aside); otherwise an error naming the first
// word the writer would not write.
Status RefuseReplacingMoreThanAScheme(const std::string &file, const SchemeFormat &format);

}  // namespace zoreva
