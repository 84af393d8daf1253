#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velmor {

/// What a line printer's page holds: 80 columns and 72 lines, as a report is laid out.
constexpr std::size_t kPageColumns = 80;
constexpr std::size_t kPageLines = 72;

/// One page of printer output, decoded: its lines in Unicode without trailing blanks.
using PrintedPage = std::vector<std::u32string>;

/// The pages of printer bytes and what had to be changed to lay them out.
struct PrintedPages {
  std::vector<PrintedPage> pages;
  std::size_t dropped_controls = 0;  ///< control bytes other than CR, LF and FF
  std::size_t cut_lines = 0;         ///< lines with text past the 80th column, cut there
  std::size_t first_cut_page = 0;    ///< where the first of them is, both counted from 1
  std::size_t first_cut_line = 0;
  /// Whether anything would be printed at all: no page with a mark on it is empty.
  bool empty() const;
};

/// Code page 437 printer bytes as pages, as a line printer puts them on paper. CR LF and
/// a lone LF end a line; a form feed ends the line and the page, and a line end right after
/// it belongs to it (the reports end a page with "\f\r\n"); a page of more than 72 lines
/// goes on on the next one. The end of the input ends the last page, and the blank lines
/// after the last mark add none.
PrintedPages split_pages(std::string_view printer_bytes);

}  // namespace velmor
