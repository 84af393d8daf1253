// The name velmor-pdf's -o is given: never its own input, however spelt; never a file there
// that is not a regular one; "-" for standard output; a file replaced keeps its mode and owner.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>

#include "support/as_user.h"
#include "tests/pdf/pdf_reading.h"

namespace velmor::testing {
namespace {

namespace fs = std::filesystem;

// One line, then a form feed and a line end: a report of a single page, in plain ASCII so its
// bytes can be compared as they stand.
const std::string kReport = "Anlage zur Reisekostenabrechnung\r\n\f\r\n";

// The names a case compares before and after a run. Files starting with "run." are left out
// because start_converter writes run.in, run.out and run.err into the same directory. Sorted,
// since a directory iterator promises no order.
std::vector<std::string> names_in(const TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path))
    if (!entry.path().filename().string().starts_with("run."))
      names.push_back(entry.path().filename());
  std::ranges::sort(names);
  return names;
}

TEST(ConverterOutput, TheInputIsRefusedAsTheOutputHoweverSpelt) {
  struct Case {
    const char* what;
    std::function<void(const TempDir&)> prepare;
    bool from_standard_input;  ///< the report on standard input, which is the file run.in
    std::function<std::string(const TempDir&)> output;
  };
  const auto nothing = [](const TempDir&) {};
  const Case cases[] = {
      {"the same name", nothing, false, [](const TempDir& d) { return d.file("VELMOR.PRN"); }},
      {"through the directory", nothing, false,
       [](const TempDir& d) { return d.file("./VELMOR.PRN"); }},
      {"from its parent", nothing, false,
       [](const TempDir& d) {
         // For a directory /tmp/x this is /tmp/x/../x/VELMOR.PRN: a different string for the same
         // file, so comparing names as text would not catch it.
         return (d.path / ".." / d.path.filename() / "VELMOR.PRN").string();
       }},
      {"a link to it", [](const TempDir& d) { fs::create_symlink("VELMOR.PRN", d.file("zeiger")); },
       false, [](const TempDir& d) { return d.file("zeiger"); }},
      {"a second name of its file",
       [](const TempDir& d) { fs::create_hard_link(d.file("VELMOR.PRN"), d.file("zweiter")); },
       false, [](const TempDir& d) { return d.file("zweiter"); }},
      {"the file on standard input", nothing, true,
       [](const TempDir& d) { return d.file("run.in"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new directory for each case, so a link made by one cannot turn up in the next.
    const TempDir dir;
    write_file(dir.file("VELMOR.PRN"), kReport);
    c.prepare(dir);
    // Taken after prepare, so the link or second name counts as already there and must still be
    // there after the refusal.
    const std::vector<std::string> names = names_in(dir);
    const std::string output = c.output(dir);
    std::vector<std::string> arguments = {"-o", output};
    // Without an input name the report comes from standard input. In the other cases run.in is
    // written all the same, so its check below holds for every case.
    if (!c.from_standard_input) arguments.push_back(dir.file("VELMOR.PRN"));
    const ConverterRun run = run_converter(dir, arguments, kReport);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "velmor-pdf: „" + output +
                           "“ kann nicht geschrieben werden: das ist die Eingabe; nichts wurde "
                           "geändert\n");
    EXPECT_EQ(file_bytes(dir.file("VELMOR.PRN")), kReport);
    EXPECT_EQ(file_bytes(dir.file("run.in")), kReport);
    EXPECT_EQ(names_in(dir), names);
  }
}

TEST(ConverterOutput, AFileThatIsNotARegularFileIsRefusedAndLeftAsItIs) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    const char* is;
  };
  const Case cases[] = {
      // A node of its own, of the kind of /dev/null.
      {"a device",
       [](const std::string& p) {
         ASSERT_EQ(::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
       },
       "ein Gerät"},
      {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       "eine FIFO"},
      {"a directory", [](const std::string& p) { fs::create_directory(p); }, "ein Verzeichnis"},
      {"a link to a file",
       [](const std::string& p) {
         // The target holds known bytes, so a write that went through the link would show. The
         // link's relative target is looked up beside the link itself.
         write_file(fs::path(p).parent_path() / "ziel.pdf", "alt");
         fs::create_symlink("ziel.pdf", p);
       },
       "eine symbolische Verknüpfung"},
      {"a link to nothing", [](const std::string& p) { fs::create_symlink("fehlt.pdf", p); },
       "eine symbolische Verknüpfung"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDir dir;
    const std::string output = dir.file("ausgabe");
    c.make(output);
    // symlink_status looks at the link itself; status would follow it and report a regular file,
    // or none for the link to nothing.
    const fs::file_type type = fs::symlink_status(output).type();
    const std::vector<std::string> names = names_in(dir);
    const ConverterRun run = run_converter(dir, {"-o", output}, kReport);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "velmor-pdf: „" + output + "“ kann nicht geschrieben werden: es ist " +
                           c.is + "; ersetzt wird nur eine normale Datei\n");
    EXPECT_EQ(fs::symlink_status(output).type(), type);
    // Also shows that nothing was created through the dangling link: fehlt.pdf would be a new
    // name.
    EXPECT_EQ(names_in(dir), names);
    if (fs::exists(dir.file("ziel.pdf"))) {
      EXPECT_EQ(file_bytes(dir.file("ziel.pdf")), "alt");
    }
  }
}

TEST(ConverterOutput, AMinusIsStandardOutput) {
  const TempDir dir;
  // Run inside the test's directory, so that a file literally named "-" would land where names_in
  // finds it.
  const ConverterRun run = run_converter(dir, {"-o", "-"}, kReport, {}, true);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(run.out.starts_with("%PDF-")) << run.out.substr(0, 20);
  EXPECT_EQ(names_in(dir), std::vector<std::string>{});
}

TEST(ConverterOutput, AReplacedFileKeepsItsModeAndOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file another owner takes root";
  const TempDir dir;
  const std::string pdf = dir.file("bericht.pdf");
  write_file(pdf, "the PDF of yesterday");
  // An owner other than the one running the test: a new file put in place without restoring the
  // owner would belong to root.
  ASSERT_EQ(::chown(pdf.c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(::chmod(pdf.c_str(), 0600), 0);
  const ConverterRun run = run_converter(dir, {"-o", pdf}, kReport);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(file_bytes(pdf).starts_with("%PDF-"));
  struct stat st {};
  ASSERT_EQ(::stat(pdf.c_str(), &st), 0);
  // The mask drops the file type bits of st_mode and keeps the permissions with setuid, setgid and
  // sticky.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(st.st_uid, kNobody);
  EXPECT_EQ(st.st_gid, kNobody);
}

TEST(ConverterOutput, ASignalWhileTheFileIsWrittenLeavesNoTemporary) {
  // Pages enough that writing the PDF takes a moment once its temporary is there.
  std::string report;
  // 400 pages of 60 lines, 24000 in all; 60 stays below the 72 lines a page holds, so only the
  // form feeds end pages.
  for (int page = 0; page < 400; ++page) {
    for (int line = 0; line < 60; ++line)
      report += "Seite " + std::to_string(page) + " Zeile " + std::to_string(line) + "\r\n";
    report += "\f";
  }
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    const TempDir dir;
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // The watch stands before the program starts: events queue up until read, so even a temporary
    // made at once is not missed.
    ASSERT_GE(::inotify_add_watch(watch, dir.path.c_str(), IN_CREATE), 0);
    // The relative name puts the output in the watched directory, as the program works there.
    // Writing run.in raises events too, which the name check below passes over.
    const pid_t pid = start_converter(dir, {"-o", "bericht.pdf"}, report, {}, true);
    // The signal comes as soon as a file other than the run's own appears: the temporary.
    alignas(inotify_event) char events[4096];
    for (bool seen = false; !seen;) {
      // Blocks until there is at least one event, and returns whole events only, often several
      // together.
      const ssize_t got = ::read(watch, events, sizeof events);
      ASSERT_GT(got, 0);
      for (char* at = events; at < events + got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        if (event->len > 0 && !std::string(event->name).starts_with("run.")) seen = true;
        // Events vary in length: the fixed header is followed by len bytes of name, padding
        // included.
        at += sizeof(inotify_event) + event->len;
      }
    }
    ::kill(pid, signal);
    // Waits for the program to end, so the directory is listed only once it can no longer change
    // it.
    const ConverterRun run = finish_converter(dir, pid);
    ::close(watch);
    // finish_converter reports death by a signal as 128 plus its number, so SIGTERM, 15, gives
    // 143. A status of 0 is allowed because the program may finish before the signal takes effect.
    EXPECT_TRUE(run.status == 128 + signal || run.status == 0) << run.status << run.err;
    const std::vector<std::string> names = names_in(dir);
    // Either no output or the one under its final name; a temporary left behind would be a further
    // name.
    EXPECT_TRUE(names.empty() || names == std::vector<std::string>{"bericht.pdf"})
        << ::testing::PrintToString(names);
  }
}

}  // namespace
}  // namespace velmor::testing
