// The Debian package as a user receives it: what it holds, what it depends on, and its
// program, unpacked, on a pseudo-terminal in a fresh directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "pty/expected_screens.h"
#include "pty/pty_session.h"
#include "support/command_output.h"
#include "support/test_app.h"

namespace velmor::testing {
namespace {

// Fixture for tests of the built velmor package. A fatal failure in SetUp keeps the test body from
// running, so a missing package is reported once with its remedy and not as a series of dpkg-deb
// errors.
class PackagedProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(kPackage))
        << kPackage << " is missing: `make deb` builds it";
  }
  // The path comes from a macro set by the build. It is held as a string so that the shell
  // commands can be put together with +.
  const std::string kPackage = VELMOR_PACKAGE;
};

TEST_F(PackagedProgram, HoldsTheProgramItsManualAndItsCopyrightAndNamesItsLibraries) {
  // The listing has one line per entry with the path at its end. Searching for the path together
  // with the newline matches the whole name, so "velmor" is not satisfied by a longer name such as
  // "velmor-pdf".
  const std::string listing = output_of("dpkg-deb --contents " + kPackage);
  for (const char* file :
       {"./usr/bin/velmor", "./usr/share/man/man1/velmor.1.gz",
        "./usr/share/man/de/man1/velmor.1.gz", "./usr/share/doc/velmor/copyright",
        "./usr/share/doc/velmor/changelog.gz", "./usr/share/doc/velmor/README.md"})
    EXPECT_NE(listing.find(std::string(file) + "\n"), std::string::npos) << file << "\n" << listing;
  // Asked for several fields, dpkg-deb prints each with its name; asked for a single one, as for
  // Depends, it prints the bare value.
  EXPECT_EQ(output_of("dpkg-deb --field " + kPackage + " Package Version Section"),
            "Package: velmor\nVersion: " VELMOR_VERSION "\nSection: utils\n");
  // The program uses the system's SQLite and curses, so that their fixes reach it.
  const std::string depends = output_of("dpkg-deb --field " + kPackage + " Depends");
  // Just the package names are searched for, so a version bound after a name does not affect the
  // result.
  for (const char* library : {"libsqlite3-0", "libncursesw6", "libc6"})
    EXPECT_NE(depends.find(library), std::string::npos) << library << " in " << depends;
}

TEST_F(PackagedProgram, StartsInAnEmptyDirectoryMakesItsFileAndEndsOnEsc) {
  const TempDir root;
  // Extracting unpacks the files without installing the package or running its scripts, so the
  // test needs no root rights.
  output_of("dpkg-deb --extract " + kPackage + " " + root.path.string());
  PtySession program(PtySession::Options{.binary = root.file("usr/bin/velmor")});
  // Checked before the start, so that the data file found later must have been made by this run.
  ASSERT_TRUE(std::filesystem::is_empty(program.dir()));
  program.start();
  // The main screen has to be up before Esc is sent, so that the key is answered by that screen
  // and not sent during start-up.
  ASSERT_TRUE(wait_for_main_screen(program)) << program.dump();
  program.key(TermKey::Esc);
  EXPECT_EQ(program.wait_exit(), 0) << program.dump();
  EXPECT_TRUE(std::filesystem::is_regular_file(program.file("VELMOR.DAT")));
  // The text is searched for after the program has ended. It stops before the path, which differs
  // with each fresh directory.
  EXPECT_NE(all_rows(program).find("velmor: neue, leere Datenbank angelegt: "), std::string::npos)
      << program.dump();
}

TEST_F(PackagedProgram, NeedsNoCairoAndRecommendsTheConverter) {
  // A terminal program on a server: the converter's cairo and the X libraries it brings
  // are velmor-pdf's, which velmor only recommends.
  const std::string depends = output_of("dpkg-deb --field " + kPackage + " Depends");
  // These are name fragments, so one entry covers a group: "libx" would match libx11-6 as well as
  // libxcb1.
  for (const char* library : {"cairo", "libx", "freetype", "fonts-"})
    EXPECT_EQ(depends.find(library), std::string::npos) << library << " in " << depends;
  // The skip stands after the dependency checks, so those also run in a build without the
  // converter.
  if (std::string(VELMOR_PDF_PACKAGE).empty()) GTEST_SKIP() << "this build has no velmor-pdf";
  EXPECT_EQ(output_of("dpkg-deb --field " + kPackage + " Recommends"), "velmor-pdf\n");
}

class PackagedConverter : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip has to come before the existence check: an empty path does not exist, and a build
    // without the converter would fail where it should skip.
    if (kPackage.empty()) GTEST_SKIP() << "this build has no velmor-pdf";
    ASSERT_TRUE(std::filesystem::exists(kPackage))
        << kPackage << " is missing: `make deb` builds it";
  }
  const std::string kPackage = VELMOR_PDF_PACKAGE;
};

TEST_F(PackagedConverter, HoldsTheConverterItsManualAndItsCopyrightAndNamesItsLibraries) {
  const std::string listing = output_of("dpkg-deb --contents " + kPackage);
  for (const char* file :
       {"./usr/bin/velmor-pdf", "./usr/share/man/man1/velmor-pdf.1.gz",
        "./usr/share/man/de/man1/velmor-pdf.1.gz", "./usr/share/doc/velmor-pdf/copyright",
        "./usr/share/doc/velmor-pdf/changelog.gz"})
    EXPECT_NE(listing.find(std::string(file) + "\n"), std::string::npos) << file << "\n" << listing;
  // The newline is essential here, because "./usr/bin/velmor" is also the beginning of the
  // converter's own path.
  EXPECT_EQ(listing.find("./usr/bin/velmor\n"), std::string::npos) << "velmor is its own package";
  EXPECT_EQ(output_of("dpkg-deb --field " + kPackage + " Package Version Section"),
            "Package: velmor-pdf\nVersion: " VELMOR_VERSION "\nSection: utils\n");
  const std::string depends = output_of("dpkg-deb --field " + kPackage + " Depends");
  for (const char* library : {"libcairo2", "libfreetype6", "libc6", "fonts-dejavu-core"})
    EXPECT_NE(depends.find(library), std::string::npos) << library << " in " << depends;
}

TEST_F(PackagedConverter, UnpackedItConvertsAPage) {
  const TempDir root;
  output_of("dpkg-deb --extract " + kPackage + " " + root.path.string());
  const std::string converter = root.file("usr/bin/velmor-pdf");
  EXPECT_EQ(output_of(converter + " --version"), "velmor-pdf " VELMOR_VERSION "\n");
  // The doubled backslashes leave the escapes for the shell's printf, where \224 is octal for byte
  // 0x94, the "ö" of code page 437. With no arguments, the converter reads standard input and
  // writes the PDF to standard output.
  const std::string pdf = output_of("printf 'K\\224ln\\r\\n\\f\\r\\n' | " + converter);
  EXPECT_TRUE(pdf.starts_with("%PDF-")) << pdf.substr(0, 100);
  // The end marker must lie within the last 8 bytes, so a PDF cut short is noticed. Taking the
  // minimum keeps the unsigned start position from wrapping when the output is shorter than that.
  EXPECT_NE(pdf.find("%%EOF", pdf.size() - std::min<std::size_t>(pdf.size(), 8)),
            std::string::npos);
}

}  // namespace
}  // namespace velmor::testing
