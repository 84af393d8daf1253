#pragma once
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/pages.h"

namespace velmor {

/// A fault that leaves no PDF. what() is the one short line that says why, without the
/// program's name; `detail`, when not empty, a line before it with the file or the library's
/// own words.
class ConversionFault : public std::runtime_error {
 public:
  explicit ConversionFault(const std::string& line, std::string detail = {})
      : std::runtime_error(line), detail_(std::move(detail)) {}
  const std::string& detail() const { return detail_; }

 private:
  std::string detail_;
};

/// Where the font is when nothing else is said: DejaVu Sans Mono has every character
/// code page 437 prints, box lines and Greek letters too.
constexpr std::string_view kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

/// The page's geometry, in points: A4 portrait, 80 columns and 72 lines of 10.5 pt in the
/// middle of it, which leaves margins of about 15 mm.
constexpr double kPaperWidth = 595.276;
constexpr double kPaperHeight = 841.890;
constexpr double kFontSize = 10.5;
constexpr double kLinePitch = 10.5;

/// The pages as a PDF drawn in the monospaced TrueType font of `font_file`, embedded as
/// a subset whose characters copy out as they were printed. Throws ConversionFault.
std::string render_pdf(const std::vector<PrintedPage>& pages, const std::string& font_file,
                       const std::string& creator);

}  // namespace velmor
