#include "pdf/pages.h"

#include <algorithm>
#include <cstdint>

#include "text/cp437.h"

namespace velmor {

namespace {

bool has_mark(const PrintedPage& page) {
  return std::ranges::any_of(page, [](const std::u32string& line) { return !line.empty(); });
}

/// Lays out one line after another; a page full or a form feed starts the next page.
class PageSplitter {
 public:
  explicit PageSplitter(PrintedPages& out) : out_(out) {}

  void character(std::uint8_t code) {
    after_form_feed_ = false;
    line_open_ = true;
    if (line_.size() < kPageColumns) {
      line_ += cp437_to_unicode(code);
    } else if (code != ' ') {
      line_cut_ = true;
    }
  }

  void line_end() {
    // The line end of "\f\r\n" only finishes the form feed's line.
    if (after_form_feed_) {
      after_form_feed_ = false;
      return;
    }
    end_line();
  }

  void form_feed() {
    if (line_open_) end_line();
    end_page(true);
    after_form_feed_ = true;
  }

  void finish() {
    if (line_open_) end_line();
    if (!page_.empty()) end_page(false);
    // Blank lines run on past the last mark fill no sheet; a page a form feed ended is
    // ejected by the printer, blank or not.
    while (!out_.pages.empty() && !ended_by_form_feed_.back() && !has_mark(out_.pages.back())) {
      out_.pages.pop_back();
      ended_by_form_feed_.pop_back();
    }
  }

 private:
  void end_line() {
    if (page_.size() == kPageLines) end_page(false);
    while (!line_.empty() && line_.back() == U' ') line_.pop_back();
    page_.push_back(std::move(line_));
    line_.clear();
    if (line_cut_ && out_.cut_lines++ == 0) {
      out_.first_cut_page = out_.pages.size() + 1;
      out_.first_cut_line = page_.size();
    }
    line_cut_ = false;
    line_open_ = false;
  }

  void end_page(bool by_form_feed) {
    out_.pages.push_back(std::move(page_));
    page_.clear();
    ended_by_form_feed_.push_back(by_form_feed);
  }

  PrintedPages& out_;
  std::vector<bool> ended_by_form_feed_;  ///< one for each page of out_
  PrintedPage page_;
  std::u32string line_;
  bool line_open_ = false;  ///< a character came since the last line end
  bool line_cut_ = false;
  bool after_form_feed_ = false;
};

}  // namespace

bool PrintedPages::empty() const {
  return std::ranges::none_of(pages, has_mark);
}

PrintedPages split_pages(std::string_view printer_bytes) {
  PrintedPages out;
  PageSplitter splitter(out);
  for (std::size_t i = 0; i < printer_bytes.size(); ++i) {
    const auto code = static_cast<std::uint8_t>(printer_bytes[i]);
    if (code == '\n') {
      splitter.line_end();
    } else if (code == '\r' && i + 1 < printer_bytes.size() && printer_bytes[i + 1] == '\n') {
      splitter.line_end();
      ++i;
    } else if (code == '\f') {
      splitter.form_feed();
    } else if (is_control_code(code)) {
      // A lone CR would have the printer strike over the line; DEL and the others are
      // commands to a printer, or nothing, never a character on the page.
      ++out.dropped_controls;
    } else {
      splitter.character(code);
    }
  }
  splitter.finish();
  return out;
}

}  // namespace velmor
