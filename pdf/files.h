#pragma once
#include <string>

namespace velmor {

/// All bytes of the file, or of standard input for an empty name or "-". Throws ConversionFault.
std::string read_input(const std::string& file);

/// Writes the PDF to the file: into a new file beside it first, renamed to its name once
/// it is whole, so that a fault leaves the file as it was and nothing half-written. An
/// empty name is standard output. Throws ConversionFault.
void write_output(const std::string& pdf, const std::string& file);

}  // namespace velmor
