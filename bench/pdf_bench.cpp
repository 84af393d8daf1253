// velmor-pdf as velmor runs it for the PDF of one statement page: the whole process, from
// its start to its exit, with the PDF written.
#include <benchmark/benchmark.h>

#ifdef VELMOR_PDF_BINARY
#include <fstream>
#include <sstream>

#include "tests/pdf/converter_run.h"

namespace velmor::testing {
namespace {

void BM_PdfOfTheStatementPage(benchmark::State& state) {
  std::ifstream in(std::string(VELMOR_SOURCE_DIR) + "/tests/reports/golden/statement_may93.txt",
                   std::ios::binary);
  std::ostringstream page;
  page << in.rdbuf();
  const TempDir dir;
  for (auto _ : state) {
    const ConverterRun run = run_converter(dir, {}, page.str());
    if (run.status != 0) {
      state.SkipWithError(run.err.c_str());
      break;
    }
    state.counters["pdf_KiB"] = static_cast<double>(run.out.size()) / 1024;
  }
}
BENCHMARK(BM_PdfOfTheStatementPage)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace velmor::testing
#endif
