#pragma once
#include <string>
#include <string_view>

namespace velmor {

/// The file a report's PDF is written to, named from what was printed:
/// "Abrechnung_010593-310593_Anna_Berger.pdf". The period and the name are the texts of
/// the print menu in code page 437; the name loses its trailing blanks. Only ASCII
/// letters, digits, "_", "-" and "." are in it: umlauts and ß are spelt out, every
/// other character is "_", so no name can lead into another directory.
std::string pdf_file_name(std::string_view report, std::string_view from_ttmmjj,
                          std::string_view to_ttmmjj, std::string_view name);

}  // namespace velmor
