// Each report as a PDF through the converter program: the run of a converter that works,
// fails, dies, hangs or is missing, and what is left in the directory after each.
#include "reports/pdf_converter.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <set>

#include "support/as_user.h"
#include "support/files.h"
#include "support/test_app.h"
#include "text/cp437.h"

namespace velmor::testing {
namespace {

using std::chrono::milliseconds;

/// A scratch directory that is the current one while the object lives.
struct InScratchDirectory {
  TempDir dir;
  std::filesystem::path before = std::filesystem::current_path();
  InScratchDirectory() { std::filesystem::current_path(dir.path); }
  ~InScratchDirectory() { std::filesystem::current_path(before); }

  /// A converter that runs the shell script given.
  std::string converter(const std::string& script) const {
    const std::string path = dir.file("bin/velmor-pdf");
    std::filesystem::create_directories(dir.path / "bin");
    write_file(path, "#!/bin/sh\n" + script + "\n");
    ::chmod(path.c_str(), 0755);
    return path;
  }
  std::set<std::string> files() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path))
      if (entry.path().filename() != "bin") names.insert(entry.path().filename().string());
    return names;
  }
};

/// No child of this process is left, not even one that ended and was never waited for.
bool no_child_left() {
  return ::waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD;
}

std::string fault_of(PdfWriter& writer, const std::string& name, std::string_view bytes) {
  try {
    writer.write_pdf(name, bytes);
  } catch (const PdfFault& e) {
    return e.what();
  }
  return {};
}

const std::string kReport = "Anlage zur Reisekostenabrechnung\r\n\x81\x94\x84\r\n\f\r\n";

struct ConverterCase {
  const char* what;
  const char* script;
  std::string fault;  ///< code page 437; empty: the PDF is written
  std::string pdf;    ///< what the PDF holds when it is written
};

TEST(ConverterPdfWriter, TheConvertersEndDecidesWhetherThePdfIsThere) {
  const ConverterCase cases[] = {
      {"converted", "cat", "", kReport},
      {"warnings are no fault", "echo 'velmor-pdf: Zeile 3 gekürzt' >&2; cat", "", kReport},
      {"its last line is the reason",
       "cat >/dev/null; echo 'velmor-pdf: erst dies' >&2; echo 'velmor-pdf: Schrift fehlt' >&2;"
       " exit 1",
       "Schrift fehlt", ""},
      {"a long reason is cut to the message box",
       "echo 'velmor-pdf: die Schrift /usr/share/fonts/truetype/dejavu fehlt' >&2; exit 1",
       "die Schrift /usr/share/fonts/truet", ""},
      {"a failure without a word", "exit 3", "velmor-pdf brach ab", ""},
      {"killed", "kill -SEGV $$", "velmor-pdf brach ab", ""},
      {"it wrote nothing", "cat >/dev/null", "velmor-pdf schrieb nichts", ""},
      // It stopped reading after the first bytes: its status tells, not the broken pipe.
      {"stopped reading and succeeded", "head -c 5", "", kReport.substr(0, 5)},
      {"stopped reading and failed", "head -c 5 >/dev/null; exit 1", "velmor-pdf brach ab", ""},
  };
  for (const ConverterCase& c : cases) {
    SCOPED_TRACE(c.what);
    InScratchDirectory scratch;
    write_file(scratch.dir.file("Abrechnung_x.pdf"), "the earlier PDF");
    ConverterPdfWriter writer(scratch.converter(c.script));
    EXPECT_EQ(fault_of(writer, "Abrechnung_x.pdf", kReport), c.fault);
    // A failed PDF leaves the earlier one; no temporary file is left either way.
    EXPECT_EQ(file_bytes(scratch.dir.file("Abrechnung_x.pdf")),
              c.fault.empty() ? c.pdf : "the earlier PDF");
    EXPECT_EQ(scratch.files(), std::set<std::string>{"Abrechnung_x.pdf"});
    EXPECT_TRUE(no_child_left());
  }
}

TEST(ConverterPdfWriter, AReportLargerThanAPipeGoesThroughWhole) {
  InScratchDirectory scratch;
  std::string report;
  while (report.size() < 1'000'000) report += kReport;
  // Its errors are read while it is fed: a converter that says much never stalls.
  ConverterPdfWriter writer(scratch.converter("tee /dev/stderr"));
  EXPECT_EQ(fault_of(writer, "Fahrtenliste_x.pdf", report), "");
  EXPECT_EQ(file_bytes(scratch.dir.file("Fahrtenliste_x.pdf")), report);
}

TEST(ConverterPdfWriter, AConverterPastItsTimeIsEndedAndLeavesNothing) {
  const char* scripts[] = {"exec sleep 30", "cat >/dev/null; exec sleep 30",
                           "trap '' TERM; exec sleep 30"};
  for (const char* script : scripts) {
    SCOPED_TRACE(script);
    InScratchDirectory scratch;
    ConverterPdfWriter writer(scratch.converter(script), milliseconds(200));
    EXPECT_EQ(fault_of(writer, "Kundenliste_x.pdf", kReport), "velmor-pdf antwortet nicht");
    EXPECT_TRUE(scratch.files().empty());
    EXPECT_TRUE(no_child_left());
  }
}

TEST(ConverterPdfWriter, AMissingConverterIsSaidOnceAndNotTriedAgain) {
  InScratchDirectory scratch;
  ConverterPdfWriter writer(scratch.dir.file("bin/velmor-pdf"));
  EXPECT_EQ(fault_of(writer, "Abrechnung_x.pdf", kReport), "velmor-pdf ist nicht installiert");
  // It is there now, but this run has given PDFs up.
  scratch.converter("cat");
  EXPECT_EQ(fault_of(writer, "Abrechnung_x.pdf", kReport), "");
  EXPECT_TRUE(scratch.files().empty());
}

TEST(ConverterPdfWriter, TheConverterIsLookedForOnPath) {
  InScratchDirectory scratch;
  scratch.converter("cat");
  const char* path = std::getenv("PATH");
  const std::string before = path != nullptr ? path : "";
  ::setenv("PATH", ("/nonexistent:" + scratch.dir.file("bin") + ":/usr/bin:/bin").c_str(), 1);
  ConverterPdfWriter writer;
  const std::string fault = fault_of(writer, "Abrechnung_x.pdf", kReport);
  ::setenv("PATH", before.c_str(), 1);
  EXPECT_EQ(fault, "");
  EXPECT_EQ(file_bytes(scratch.dir.file("Abrechnung_x.pdf")), kReport);
}

TEST(ConverterPdfWriter, ThePdfIsAFileTheUserCanReadAndPrint) {
  InScratchDirectory scratch;
  ConverterPdfWriter writer(scratch.converter("cat"));
  const mode_t before = ::umask(022);
  const std::string fault = fault_of(writer, "Abrechnung_x.pdf", kReport);
  ::umask(before);
  ASSERT_EQ(fault, "");
  struct stat st {};
  ASSERT_EQ(::stat(scratch.dir.file("Abrechnung_x.pdf").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(ConverterPdfWriter, ANameThatLeadsElsewhereIsRefused) {
  InScratchDirectory scratch;
  ConverterPdfWriter writer(scratch.converter("cat"));
  EXPECT_EQ(fault_of(writer, "../Abrechnung_x.pdf", kReport), cp("ungültiger Dateiname"));
  EXPECT_EQ(fault_of(writer, "", kReport), cp("ungültiger Dateiname"));
  EXPECT_FALSE(std::filesystem::exists(scratch.dir.path.parent_path() / "Abrechnung_x.pdf"));
}

TEST(ConverterPdfWriter, ADirectoryTheUserMayNotWriteIsSaid) {
  InScratchDirectory scratch;
  const std::string converter = scratch.converter("cat");
  const std::filesystem::path locked = scratch.dir.path / "locked";
  std::filesystem::create_directory(locked);
  ::chmod(scratch.dir.path.c_str(), 0755);
  ::chmod(locked.c_str(), 0555);
  const std::optional<std::string> fault = output_as(kNobody, [&] {
    std::filesystem::current_path(locked);
    ConverterPdfWriter writer(converter);
    return fault_of(writer, "Abrechnung_x.pdf", kReport);
  });
  ASSERT_TRUE(fault.has_value());
  EXPECT_EQ(*fault, "Verzeichnis nicht beschreibbar");
  EXPECT_TRUE(std::filesystem::is_empty(locked));
}

}  // namespace
}  // namespace velmor::testing
