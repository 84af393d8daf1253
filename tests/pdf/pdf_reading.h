#pragma once
// The converter run as velmor runs it, and its PDF read back through poppler's tools.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "pdf/pages.h"
#include "pdf/pdf_document.h"
#include "support/characters.h"
#include "support/command_output.h"
#include "support/files.h"
#include "support/test_app.h"
#include "tests/pdf/converter_run.h"

namespace velmor::testing {

/// A page as it reads: its lines in UTF-8, without trailing blanks and blank lines at its end.
using PageText = std::vector<std::string>;

inline std::string html_unescaped(const std::string& text) {
  static const std::vector<std::pair<std::string, std::string>> kEntities = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  std::string out = text;
  for (const auto& [entity, character] : kEntities)
    for (std::size_t at; (at = out.find(entity)) != std::string::npos;)
      out.replace(at, entity.size(), character);
  return out;
}

/// Every page of the PDF as pdftotext -bbox finds its words, each word put back on the
/// line and in the column its position on the paper says: the grid of 80 columns and
/// 72 lines the converter draws. A page that is not A4, or a word off the grid, fails the
/// test.
inline std::vector<PageText> pages_read_back(const std::string& pdf_file) {
  const std::string xhtml = output_of(PDFTOTEXT " -bbox '" + pdf_file + "' -");
  // DejaVu Sans Mono's advance is 0.602 em; the grid is in the middle of the paper.
  const double pitch = 0.602 * kFontSize;
  const double left = (kPaperWidth - pitch * kPageColumns) / 2;
  const double top = (kPaperHeight - kLinePitch * kPageLines) / 2;
  static const std::regex kPage(R"re(<page width="([0-9.]+)" height="([0-9.]+)">)re");
  static const std::regex kWord(
      R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)"[^>]*>([^<]*)</word>)re");
  // pdftotext lists the words in the order it reads the page, which may take a column
  // before the rest of its lines: each word is put by its position, not by that order.
  struct PlacedWord {
    std::size_t row, column;
    std::string text;
    bool operator<(const PlacedWord& other) const {
      return std::tie(row, column) < std::tie(other.row, other.column);
    }
  };
  std::vector<std::vector<PlacedWord>> words_of_pages;
  std::istringstream lines(xhtml);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_search(line, m, kPage)) {
      EXPECT_NEAR(std::stod(m[1]), kPaperWidth, 0.01);
      EXPECT_NEAR(std::stod(m[2]), kPaperHeight, 0.01);
      words_of_pages.emplace_back();
    } else if (std::regex_search(line, m, kWord)) {
      const double column = (std::stod(m[1]) - left) / pitch;
      const double row = (std::stod(m[2]) - top) / kLinePitch;
      const auto c = static_cast<std::size_t>(std::lround(column));
      const auto r = static_cast<std::size_t>(std::lround(row));
      EXPECT_NEAR(column, static_cast<double>(c), 0.1) << m[3] << " is off the columns";
      EXPECT_LT(r, kPageLines);
      words_of_pages.back().push_back({r, c, html_unescaped(m[3])});
    }
  }
  std::vector<PageText> pages;
  for (std::vector<PlacedWord>& words : words_of_pages) {
    std::sort(words.begin(), words.end());
    PageText& page = pages.emplace_back();
    for (const PlacedWord& word : words) {
      if (page.size() <= word.row) page.resize(word.row + 1);
      std::string& text = page[word.row];
      EXPECT_LE(characters_in(text), word.column) << word.text << " overlaps " << text;
      text.append(word.column - std::min(word.column, characters_in(text)), ' ');
      text += word.text;
    }
  }
  return pages;
}

/// A page's UTF-8 lines as they read: trailing blanks and blank lines at the end gone.
inline PageText as_read(std::vector<std::string> lines) {
  for (std::string& line : lines)
    while (line.ends_with(' ')) line.pop_back();
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

/// One font of the PDF as pdffonts lists it.
struct PdfFont {
  std::string name;
  bool embedded, subset, unicode_map;
};

inline std::vector<PdfFont> fonts_of(const std::string& pdf_file) {
  std::istringstream listing(output_of(PDFFONTS " '" + pdf_file + "'"));
  std::vector<PdfFont> fonts;
  std::string line;
  std::getline(listing, line);  // the heading
  std::getline(listing, line);  // and its rule
  while (std::getline(listing, line)) {
    // The type may be two words; emb, sub and uni stand before the object's number.
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;) words.push_back(word);
    if (words.size() < 6) continue;
    const std::size_t n = words.size();
    fonts.push_back(
        {words[0], words[n - 5] == "yes", words[n - 4] == "yes", words[n - 3] == "yes"});
  }
  return fonts;
}

}  // namespace velmor::testing
