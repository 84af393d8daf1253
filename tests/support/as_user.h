#pragma once
#include <grp.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmor::testing {

/// The user nobody, whom root's tests become to see what an unprivileged user sees.
inline constexpr uid_t kNobody = 65534;

/// What fn returns when run as the user uid (and the group of that number) in a child
/// process; nothing when the child could not become that user or did not end normally.
inline std::optional<std::string> output_as(uid_t uid, const std::function<std::string()>& fn) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_fds[0]);
    if (::setgid(uid) != 0 || ::setuid(uid) != 0) ::_exit(2);
    const std::string output = fn();
    if (::write(pipe_fds[1], output.data(), output.size()) < 0) ::_exit(1);
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  std::string output;
  char buffer[512];
  for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) output.append(buffer, n);
  ::close(pipe_fds[0]);
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    return std::nullopt;
  return output;
}

/// Drops root for the user nobody, without root's supplementary groups; false when that fails.
inline bool become_nobody() {
  return ::setgroups(0, nullptr) == 0 && ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
}

/// Whether the user nobody may run the file: asked of a child that is nobody, so that
/// every directory above it counts as the kernel counts it.
inline bool nobody_can_run(const std::string& binary) {
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) ::_exit(become_nobody() && ::access(binary.c_str(), X_OK) == 0 ? 0 : 1);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

/// The program where the user nobody can run it: the binary itself, or a copy of the
/// files of its directory in a directory of its own that everyone may enter (a checkout
/// in a home of mode 700 is out of nobody's reach). Made by root, before a test becomes
/// nobody. Sets `problem` and returns the binary unchanged when neither is possible.
inline std::string binary_for_nobody(const std::string& binary, std::string& problem) {
  namespace fs = std::filesystem;
  // The copies made, removed when the tests end.
  static struct Copies {
    std::vector<std::pair<std::string, std::string>> binaries;  ///< original, copy
    std::vector<fs::path> dirs;
    ~Copies() {
      std::error_code ec;
      for (const auto& dir : dirs) fs::remove_all(dir, ec);
    }
  } copies;
  for (const auto& [original, copy] : copies.binaries)
    if (original == binary) return copy;
  if (nobody_can_run(binary)) return binary;

  std::string pattern = (fs::temp_directory_path() / "velmor-nobody-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    problem = "no directory for a copy of " + binary + " that the user nobody may run";
    return binary;
  }
  const fs::path dir = pattern;
  copies.dirs.push_back(dir);
  ::chmod(dir.c_str(), 0755);
  // The files beside the binary come along: programs it starts are looked for there.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(fs::path(binary).parent_path(), ec))
    if (entry.is_regular_file(ec)) fs::copy_file(entry.path(), dir / entry.path().filename(), ec);
  const std::string copy = (dir / fs::path(binary).filename()).string();
  if (!nobody_can_run(copy)) {
    problem = "the user nobody can reach neither " + binary + " nor a copy of it in " +
              dir.string() + ": tests that run the program unprivileged are skipped";
    return binary;
  }
  copies.binaries.emplace_back(binary, copy);
  return copy;
}

}  // namespace velmor::testing
