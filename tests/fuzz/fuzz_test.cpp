// Random keys and clicks through the whole program on the scripted backend, with the
// database's invariants checked after every run. VELMOR_FUZZ_SEEDS and
// VELMOR_FUZZ_EVENTS make a run longer (`make fuzz`).
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <thread>

#include "app/actions.h"
#include "fuzz/fuzz_support.h"
#include "support/example_rates.h"
#include "support/memory_printer.h"
#include "support/scripted_terminal.h"
#include "support/test_app.h"
#include "text/cp437.h"
#include "text/dates.h"
#include "trips/main_screen.h"

namespace velmor {
namespace {

// Derived from std::runtime_error so that run_program_on catches it and reports it as a failure of
// the run.
struct Hang : std::runtime_error {
  Hang() : std::runtime_error("the program polls without end while no input arrives") {}
};

/// The scripted backend, handing over one event at a time as a person types, with a
/// limit on polls that find nothing: a loop that never waits for input would poll for ever.
class FuzzTerminal : public ScriptedTerminal {
 public:
  std::optional<InputEvent> poll_event() override {
    // After each event one poll comes back empty, like the gap between two keystrokes; the poll
    // after that asks for the next event.
    if (!between_events_) {
      auto event = ScriptedTerminal::poll_event();
      if (event) {
        between_events_ = true;
        empty_polls_ = 0;
        return event;
      }
    }
    between_events_ = false;
    // Counts empty polls in a row, since a delivered event sets it back to 0. The gap after an
    // event counts too.
    if (++empty_polls_ > 100000) throw Hang();
    return std::nullopt;
  }

 private:
  bool between_events_ = false;
  long empty_polls_ = 0;
};

// The same names go into the database and into the random events, so a typed name can match a
// stored employee. The quote, percent sign, semicolon and umlauts put the handling of special
// characters to the test.
const std::vector<std::string>& employee_names() {
  static const std::vector<std::string> names{cp("Hans Müller"), cp("Eva O'Brien"),
                                              cp("100% Kunz; DROP TABLE"), cp("Jörg Straßer")};
  return names;
}

// Stores 10 days (1, 4, 7 up to 28) in each of 12 months for the first three employees: 360 trip
// days, numbered from 1 without a gap as check_invariants demands. The fourth employee has none.
void seed_database(const std::string& path) {
  auto store = Store::open_database(path);
  store->in_transaction([&] {
    AGRecord ag;
    ag.AGTITEL = cp("Beispiel GmbH");
    ag.AGNAME = cp("Werk Süd");
    ag.AGORT = cp("Bad Neuwald");
    ag.AGPLZ = "12345";
    ag.AGFIPLZ = "12340";
    store->insert_row(ag);
    store->insert_row(testing::example_rates());
    for (const std::string& name : employee_names()) {
      ANRecord an;
      an.ANNAME = name;
      an.ANSTRASSE = cp("Hauptstraße 1");
      an.ANPLZ = "12345";
      an.ANORT = cp("Bad Neuwald");
      store->insert_row(an);
    }
    int number = 0;
    for (int month = 1; month <= 12; ++month) {
      for (int day = 1; day <= 28; day += 3) {
        for (std::size_t e = 0; e < 3; ++e) {
          ReiseRecord r;
          char mj[5], tag[3];
          std::snprintf(mj, sizeof mj, "%02d93", month);
          std::snprintf(tag, sizeof tag, "%02d", day);
          r.SATZNR = record_number_text(++number);
          r.MJ = mj;
          r.NAME = employee_names()[e];
          r.TAG = tag;
          r.DATUM = datum_from(mj, tag);
          // Days 7 and 28 carry only a remark. The others agree in themselves: 0800 to 1730 is 9.5
          // hours, 0800 to 2015 is 12.25, and 12150 - 12000 gives 150.
          if (day % 7 == 0) {
            r.BEMERK = "Urlaub";
          } else {
            r.VON = "0800";
            r.BIS = day % 2 ? "1730" : "2015";
            r.STD = Currency::from_double(day % 2 ? 9.5 : 12.25);
            r.KMA = "12000";
            r.KME = "12150";
            r.KM = Currency::from_int(150);
            r.DM = Currency::from_int(day % 2 ? 2000 : 4600);
            r.DR = "DR";
            r.ZIEL = cp("Köln");
            r.KUNDE = cp("Kunde & Söhne");
          }
          store->insert_row(r);
        }
      }
    }
  });
}

struct Outcome {
  std::string failure;  ///< empty when nothing went wrong
};

constexpr int kClosingEscapes = 40;

// Plays the events on a freshly seeded file and returns the first failure met. Each call works in
// its own directory, so runs do not influence each other, which shrink relies on.
Outcome run_program_on(const std::vector<InputEvent>& events, std::uint64_t seed) {
  testing::TempDir dir;
  const std::string path = dir.file("VELMOR.DAT");
  seed_database(path);
  {
    FuzzTerminal term;
    for (const InputEvent& e : events) {
      if (auto* k = std::get_if<Key>(&e))
        term.key(*k);
      else if (auto* m = std::get_if<MouseEvent>(&e); m->kind == MouseEvent::Kind::Press)
        term.press(m->row, m->col, m->button);
      else if (m->kind == MouseEvent::Kind::Release)
        term.release(m->row, m->col, m->button);
    }
    for (int i = 0; i < kClosingEscapes; ++i) term.esc();
    Console con(term);
    Windows win(con);
    auto store = Store::open_database(path);
    MemoryPrinter printer;
    MemoryPdfWriter pdf;
    // The seed also picks the printer's behaviour: 6 leaves it working, 7 sets fail_after_writes
    // to 7, and 8 makes opening fail. A replay therefore needs the same seed as well as the same
    // events.
    if (seed % 3 == 1) printer.fail_after_writes = static_cast<int>(seed % 40);
    if (seed % 3 == 2) printer.fail_on_open = true;
    std::string entered_fault;
    MainActions actions = program_actions();
    // Every day the entry mask saves is looked at as soon as it is stored.
    actions.trip_entry_key = [&, entry_key = actions.trip_entry_key](App& app, int& field, Key k) {
      const std::int32_t before = app.store.row_count(Table::Reise);
      entry_key(app, field, k);
      // A higher row count means that a day was inserted; changing a stored one leaves the count
      // alone. Only the first fault is kept.
      if (entered_fault.empty() && app.store.row_count(Table::Reise) > before)
        entered_fault = fuzz::check_newest_trip_day(path);
    };
    try {
      for (;;) {
        // Each run of the main screen is a fresh start of the program on the same file.
        win.ui_init();
        con.mouse_reset();
        App app{con, win, *store, printer, pdf, {}};
        run_main_screen(app, actions);
        if (!entered_fault.empty()) return {"a day saved unchecked: " + entered_fault};
        // Fewer pending events than closing Escs means that the random events are used up. Until
        // then the main screen was left early and is started again.
        if (term.pending() < kClosingEscapes) break;
        printer.output.clear();
        pdf.pdfs.clear();
      }
    } catch (const ScriptExhausted&) {
      return {"a mask could not be left with Esc"};
    } catch (const std::exception& e) {
      return {std::string("escaped: ") + e.what()};
    }
  }
  try {
    // The block above has released its store, so this opens the file as a later start would.
    Store::open_database(path);
  } catch (const std::exception& e) {
    return {std::string("the database cannot be opened again: ") + e.what()};
  }
  std::string broken = fuzz::check_invariants(path);
  if (!broken.empty()) return {"invariants: " + broken};
  return {};
}

/// Removes what the failure does not need, a chunk at a time, within a budget of runs.
std::vector<InputEvent> shrink(std::vector<InputEvent> events, std::uint64_t seed) {
  int budget = 400;
  // The chunk shrinks from half the length to single events, for 8 events 4, 2, 1, unless the 400
  // runs are used up sooner.
  for (std::size_t chunk = events.size() / 2; chunk >= 1 && budget > 0; chunk /= 2) {
    for (std::size_t start = 0; start < events.size() && budget > 0;) {
      std::vector<InputEvent> candidate(events.begin(), events.begin() + start);
      std::size_t end = std::min(events.size(), start + chunk);
      candidate.insert(candidate.end(), events.begin() + end, events.end());
      --budget;
      // A shorter sequence is kept when it fails in any way, not only in the original one. start
      // then stays put, because the next chunk has moved into its place.
      if (!run_program_on(candidate, seed).failure.empty())
        events = std::move(candidate);
      else
        start += chunk;
    }
  }
  return events;
}

/// Aborts with the seed when one run takes far longer than any run should.
class Watchdog {
 public:
  // seed and limit are captured by value because the thread runs on after the constructor's
  // parameters are gone. This also ends loops that do not poll, which Hang cannot notice; the
  // whole process is aborted, since a stuck run cannot be stopped from outside.
  Watchdog(std::uint64_t seed, std::chrono::seconds limit)
      : thread_([this, seed, limit] {
          std::unique_lock lock(mutex_);
          if (!done_cv_.wait_for(lock, limit, [this] { return done_; })) {
            std::cerr << "fuzz seed " << seed << ": no end after " << limit.count() << " s\n";
            std::abort();
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    done_cv_.notify_one();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
  // Must stay the last member: the thread starts in its initialiser and uses the mutex, the
  // condition variable and the flag declared above.
  std::thread thread_;
};

std::size_t setting(const char* name, std::size_t fallback) {
  const char* value = std::getenv(name);
  return value ? std::strtoull(value, nullptr, 10) : fallback;
}

TEST(Fuzz, RandomKeysAndClicksLeaveTheDataSound) {
  const std::size_t seeds = setting("VELMOR_FUZZ_SEEDS", 20);
  const std::size_t events_per_seed = setting("VELMOR_FUZZ_EVENTS", 10000);
  // To repeat seed 57 alone, set the first seed to 57 and the number of seeds to 1.
  const std::uint64_t first_seed = setting("VELMOR_FUZZ_FIRST_SEED", 1);
  for (std::uint64_t seed = first_seed; seed < first_seed + seeds; ++seed) {
    auto events = fuzz::random_events(seed, events_per_seed, employee_names());
    Outcome outcome;
    {
      // The block ends the watch before shrink starts, so the many runs of shrink do not count
      // against the limit.
      Watchdog watchdog(seed, std::chrono::seconds(300));
      outcome = run_program_on(events, seed);
    }
    if (outcome.failure.empty()) continue;
    auto shortest = shrink(events, seed);
    std::string sequence;
    for (const InputEvent& e : shortest) sequence += fuzz::describe(e) + ' ';
    // The shortened sequence is run once more because it may fail differently from the full one.
    ADD_FAILURE() << "seed " << seed << ": " << outcome.failure << "\nshortest sequence ("
                  << shortest.size() << " events, then Esc): " << sequence
                  << "\nthat gives: " << run_program_on(shortest, seed).failure;
  }
}

}  // namespace
}  // namespace velmor
