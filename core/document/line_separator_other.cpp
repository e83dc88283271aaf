/*
 * Gives LF as the separator, which lets stream_with_separator skip its scratch copy.
 */
#include "core/document/file_format.h"

namespace file_format {

std::string_view platform_line_separator() {
    return "\n";
}

}  // namespace file_format
