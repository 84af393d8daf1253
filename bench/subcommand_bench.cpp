// Whole-process figures of the subcommands, from the start of the real program to its end,
// over a table of 999 trip days: velmor export to a file, velmor backup beside the file.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "store/store.h"
#include "tests/support/test_app.h"
#include "tests/support/trip_days.h"

namespace velmor {
namespace {

using Clock = std::chrono::steady_clock;

/// A directory whose VELMOR.DAT holds 999 days.
struct FullFile {
  testing::TempDir dir;
  FullFile() {
    auto store = Store::open_database(dir.file("VELMOR.DAT"));
    store->in_transaction([&] {
      for (int k = 1; k <= 999; ++k)
        store->insert_row(
            testing::trip_day(k, testing::rising_datum(k), k % 3 ? "Anna Berg" : "Bert Berg"));
    });
  }
};

/// The seconds from starting velmor with the arguments to its end, its output dropped;
/// nothing when it failed.
std::optional<double> run_seconds(const std::vector<std::string>& arguments) {
  std::vector<std::string> words{VELMOR_BINARY};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const auto begin = Clock::now();
  pid_t pid = 0;
  int status = 1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
    ::waitpid(pid, &status, 0);
  const auto end = Clock::now();
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return std::chrono::duration<double>(end - begin).count();
}

void BM_ExportOf999Days(benchmark::State& state) {
  const FullFile file;
  const std::string csv = file.dir.file("reisen.csv");
  for (auto _ : state) {
    const auto seconds = run_seconds({"-C", file.dir.path.string(), "export", "-o", csv});
    if (!seconds) {
      state.SkipWithError("velmor export failed");
      break;
    }
    state.SetIterationTime(*seconds);
  }
}
BENCHMARK(BM_ExportOf999Days)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_BackupOf999Days(benchmark::State& state) {
  const FullFile file;
  const std::string copy = file.dir.file("kopie.dat");
  for (auto _ : state) {
    const auto seconds = run_seconds({"-C", file.dir.path.string(), "backup", copy});
    std::filesystem::remove(copy);  // a copy is never written over
    if (!seconds) {
      state.SkipWithError("velmor backup failed");
      break;
    }
    state.SetIterationTime(*seconds);
  }
}
BENCHMARK(BM_BackupOf999Days)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace velmor
