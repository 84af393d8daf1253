#pragma once
#include <string>

namespace velmor {

/// All bytes of the file, or of standard input for an empty name or "-". Throws ConversionFault.
std::string read_input(const std::string& file);

/// Writes the PDF to the file: into a new file beside it first, renamed to its name once
/// it is whole, so that a fault leaves the file as it was and nothing half-written. A file
/// replaced leaves the new one its permissions and, where the program may, its owner and
/// group; a name that is the input's file (`input` as read_input takes it), however it is
/// spelt, or a file there that is not a regular file, is refused. An empty name is standard
/// output. Throws ConversionFault.
void write_output(const std::string& pdf, const std::string& file, const std::string& input);

}  // namespace velmor
