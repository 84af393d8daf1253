/*
 * Makes the input for random runs of the program and judges the database file that a run leaves
 * behind. random_events turns a seed into a repeatable stream of keys and mouse events, and
 * describe writes one of them as short text for a failure report. Both checks open the file on a
 * read-only connection of their own, fetch rows as text through query, and return the problems
 * found as one string, empty when there are none. No state is kept between calls, so a check can
 * also run while the program has the file open.
 */
#include "fuzz/fuzz_support.h"

#include <sqlite3.h>

#include <array>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "store/store_schema.h"
#include "text/cp437.h"

namespace velmor::fuzz {
namespace {

constexpr std::array<std::uint8_t, 20> kScans{15, 59, 60, 61, 62, 63, 64, 65, 66, 67,
                                              68, 71, 72, 73, 75, 77, 79, 80, 81, 83};

// Umlauts, sharp s and other code page 437 letters and symbols.
constexpr std::array<std::uint8_t, 10> kHighChars{0x81, 0x84, 0x94, 0x8E, 0x99,
                                                  0x9A, 0xE1, 0x9C, 0xC4, 0xFE};

void type_text(std::vector<InputEvent>& out, std::string_view text) {
  for (unsigned char c : text) out.push_back(Key::character(c));
}

}  // namespace

std::vector<InputEvent> random_events(std::uint64_t seed, std::size_t count,
                                      const std::vector<std::string>& names) {
  std::mt19937_64 rng(seed);
  // The output of mt19937_64 is fixed by the standard, unlike that of the library's distributions,
  // so with a plain remainder a seed gives the same events on every platform. n must be above 0.
  auto below = [&](int n) { return static_cast<int>(rng() % static_cast<std::uint64_t>(n)); };
  std::vector<InputEvent> out;
  out.reserve(count + 32);
  while (out.size() < count) {
    int roll = below(1000);
    if (roll < 200) {
      out.push_back(Key::character(static_cast<std::uint8_t>('0' + below(10))));
    } else if (roll < 400) {
      out.push_back(Key::character(static_cast<std::uint8_t>(32 + below(95))));
    } else if (roll < 430) {
      out.push_back(Key::character(kHighChars[below(kHighChars.size())]));
    } else if (roll < 450) {
      out.push_back(Key::character(static_cast<std::uint8_t>(128 + below(128))));
    } else if (roll < 560) {
      out.push_back(Key::character(key::Enter));
    } else if (roll < 590) {
      out.push_back(Key::character(key::Esc));
    } else if (roll < 620) {
      int c = 1 + below(31);
      // 27 is the code of Esc, which has its own share of the rolls above; it becomes Tab (9) here
      // so that Esc does not come up more often.
      out.push_back(Key::character(static_cast<std::uint8_t>(c == 27 ? 9 : c)));
    } else if (roll < 820) {
      out.push_back(Key::extended(kScans[below(kScans.size())]));
    } else if (roll < 830) {
      out.push_back(Key::extended(static_cast<std::uint8_t>(1 + below(255))));
    } else if (roll < 920) {
      // Clicks: half on the legend and the button rows, half anywhere.
      bool legend = below(2) == 0;
      int row = legend ? 7 + below(17) : 1 + below(25);
      int col = legend ? 50 + below(10) : 1 + below(80);
      int button = below(8) == 0 ? 3 : 1;
      // 0 gives a press and a release, 1 a release alone, 2 a press alone, and 3 a press, a move
      // elsewhere and a release back at the cell of the press.
      auto kind = below(4);
      if (kind != 1) out.push_back(MouseEvent{MouseEvent::Kind::Press, button, row, col});
      if (kind == 3)
        out.push_back(MouseEvent{MouseEvent::Kind::Move, button, 1 + below(25), 1 + below(80)});
      if (kind != 2) out.push_back(MouseEvent{MouseEvent::Kind::Release, button, row, col});
    } else if (roll < 950 && !names.empty()) {
      // For an empty list of names, rolls 920 to 949 fall through to the next branch, because
      // below(0) would divide by zero.
      type_text(out, names[below(names.size())]);
    } else if (roll < 980) {
      // A plausible month, day, time or reading.
      static constexpr std::array<const char*, 8> kValues{"0593", "0693",  "12",    "0800",
                                                          "1730", "12000", "12150", "050693"};
      type_text(out, kValues[below(kValues.size())]);
    } else {
      type_text(out, "Urlaub");
    }
  }
  // A click or a typed word can overshoot count, so the tail is cut. A smaller count with the same
  // seed therefore gives a prefix of the longer stream.
  out.resize(count);
  return out;
}

std::string describe(const InputEvent& event) {
  std::ostringstream s;
  if (const Key* k = std::get_if<Key>(&event)) {
    if (k->is_extended()) {
      if (k->scan >= 59 && k->scan <= 68)
        s << 'F' << (k->scan - 58);
      else
        s << "ext" << int(k->scan);
    } else if (k->ch == key::Enter) {
      s << "Enter";
    } else if (k->ch == key::Esc) {
      s << "Esc";
    } else if (k->ch < 32 || k->ch > 126) {
      // Without the cast a std::uint8_t would be written as a character; 0x81 becomes chr129.
      s << "chr" << int(k->ch);
    } else {
      s << '\'' << char(k->ch) << '\'';
    }
  } else {
    const auto& m = std::get<MouseEvent>(event);
    const char* kind = m.kind == MouseEvent::Kind::Press     ? "press"
                       : m.kind == MouseEvent::Kind::Release ? "release"
                                                             : "move";
    // Row comes before column: button 3 pressed at row 7, column 52 reads "pressR 7,52".
    s << kind << (m.button == 3 ? "R " : " ") << m.row << ',' << m.col;
  }
  return s.str();
}

namespace {

struct Db {
  sqlite3* db = nullptr;
  explicit Db(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      // SQLite usually hands out a handle even when opening fails, and it has to be closed. The
      // null left behind tells the callers, and closing null in the destructor does nothing.
      sqlite3_close(db);
      db = nullptr;
    }
  }
  ~Db() { sqlite3_close(db); }
};

using Rows = std::vector<std::map<std::string, std::string>>;

// Returns the rows as text by column name, which is why callers name computed columns with AS. A
// NULL becomes an empty text. When ints is given, it also receives integer values by column name,
// a later row replacing an earlier one. A statement that cannot be prepared gives no rows, just
// like an empty result.
Rows query(sqlite3* db, const std::string& sql, std::map<std::string, long long>* ints = nullptr) {
  Rows rows;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) return rows;
  while (sqlite3_step(st) == SQLITE_ROW) {
    std::map<std::string, std::string> row;
    for (int i = 0; i < sqlite3_column_count(st); ++i) {
      std::string name = sqlite3_column_name(st, i);
      if (sqlite3_column_type(st, i) == SQLITE_INTEGER && ints)
        (*ints)[name] = sqlite3_column_int64(st, i);
      const unsigned char* text = sqlite3_column_text(st, i);
      row[name] = text ? reinterpret_cast<const char*>(text) : "";
      row["#type:" + name] = std::to_string(sqlite3_column_type(st, i));
    }
    rows.push_back(std::move(row));
  }
  sqlite3_finalize(st);
  return rows;
}

}  // namespace

std::string check_invariants(const std::string& path) {
  Db db(path);
  if (!db.db) return "database cannot be opened";
  std::ostringstream problems;
  auto integrity = query(db.db, "PRAGMA integrity_check");
  if (integrity.empty() || integrity[0]["integrity_check"] != "ok")
    problems << "integrity_check is not ok; ";

  for (const char* table : {"KSTable", "AGTable"}) {
    auto n = query(db.db, std::string("SELECT count(*) AS n FROM ") + table);
    if (n.empty() || std::atoi(n[0]["n"].c_str()) > 1)
      problems << table << " has more than one row; ";
  }

  auto numbers = query(db.db, "SELECT SATZNR FROM ReiseTable");
  std::set<int> seen;
  for (auto& row : numbers) {
    std::string text = row["SATZNR"];
    int n = std::atoi(text.c_str());
    // Number 42 has to be stored as " 42". The length tests come first because 3 minus a larger
    // size would wrap round to a huge unsigned count.
    bool right_aligned = text.size() == 3 && std::to_string(n).size() <= 3 &&
                         text == std::string(3 - std::to_string(n).size(), ' ') + std::to_string(n);
    if (!right_aligned) problems << "record number '" << text << "' is not right-aligned; ";
    if (!seen.insert(n).second) problems << "record number " << n << " twice; ";
  }
  // The set is sorted, so the first mismatch is the first gap: 1, 2, 4 stops at 4 with 3 missing.
  // Duplicates vanish in the set and were reported above.
  int expected = 1;
  for (int n : seen) {
    if (n != expected) {
      problems << "record numbers are not 1 to " << numbers.size() << " (missing " << expected
               << "); ";
      break;
    }
    ++expected;
  }

  auto dupes = query(db.db,
                     "SELECT DATUM, NAME, count(*) AS n FROM ReiseTable GROUP BY DATUM, NAME "
                     "HAVING n > 1");
  if (!dupes.empty()) problems << "two rows for DATUM " << dupes[0]["DATUM"] << "; ";

  // Amounts come from at most six-digit inputs: far inside what a Currency holds.
  constexpr long long kLimit = 1'000'000'000'000LL;
  for (ColumnKind kind : {ColumnKind::Text, ColumnKind::Amount}) {
    for (const TableDef& table : table_defs()) {
      for (const ColumnDef& c : table.columns) {
        if (c.kind != kind) continue;
        if (kind == ColumnKind::Text) {
          auto rows = query(db.db, "SELECT " + c.name + " AS v FROM " + table.name);
          for (auto& row : rows) {
            // The width is counted in code page 437, one byte per character: "Köln" takes five
            // bytes in UTF-8 but four here.
            std::size_t width = utf8_to_cp437(row["v"]).size();
            if (row["#type:v"] != std::to_string(SQLITE_TEXT) || width != c.width) {
              problems << table.name << '.' << c.name << " '" << row["v"] << "' has width " << width
                       << " instead of " << c.width << "; ";
              break;
            }
          }
          continue;
        }
        std::map<std::string, long long> ints;
        // A single value such as 1.5 makes bad 1. In an empty table max and sum are NULL: ints
        // gets no entry, so v reads as 0, and bad is an empty text, which atoi turns into 0.
        auto rows = query(db.db,
                          "SELECT max(abs(" + c.name + ")) AS v, count(*) AS n, " + "sum(typeof(" +
                              c.name + ") <> 'integer') AS bad FROM " + table.name,
                          &ints);
        if (ints["v"] > kLimit) problems << table.name << '.' << c.name << " out of range; ";
        if (!rows.empty() && std::atoi(rows[0]["bad"].c_str()) > 0)
          problems << table.name << '.' << c.name << " holds a value that is not an integer; ";
      }
    }
  }
  return problems.str();
}

namespace {

/// The number of a text of digits only, or -1.
int digits_value(std::string_view text) {
  // Without this test an empty text would pass as the number 0.
  if (text.empty()) return -1;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

std::string check_newest_trip_day(const std::string& path) {
  Db db(path);
  if (!db.db) return "database cannot be opened";
  // SQLite normally gives a new row the highest rowid, so the first row in descending order is the
  // one inserted last.
  auto rows = query(db.db,
                    "SELECT MJ, TAG, NAME, (SELECT count(*) FROM ANTable WHERE ANNAME = NAME) "
                    "AS employees FROM ReiseTable ORDER BY rowid DESC LIMIT 1");
  if (rows.empty()) return "no trip day stored";
  auto& day = rows[0];
  std::ostringstream problems;
  const std::string& mj = day["MJ"];
  const int month = mj.size() == 4 ? digits_value(mj.substr(0, 2)) : -1;
  // A text that is not four characters long has month -1, which ends the test before substr(2)
  // could throw on a text shorter than two. "1393" fails on month 13, "0 93" on its blank.
  if (month < 1 || month > 12 || digits_value(mj.substr(2)) < 0)
    problems << "month/year '" << mj << "'; ";
  const int tag = digits_value(day["TAG"]);
  if (tag < 1 || tag > 31) problems << "day '" << day["TAG"] << "'; ";
  if (day["employees"] != "1") problems << "no employee '" << day["NAME"] << "'; ";
  return problems.str();
}

}  // namespace velmor::fuzz
