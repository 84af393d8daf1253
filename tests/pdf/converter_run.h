#pragma once
// velmor-pdf run as velmor runs it: the printer bytes on standard input, the PDF into a file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "support/files.h"
#include "support/test_app.h"

extern char** environ;

namespace velmor::testing {

/// What a run of velmor-pdf left: its status, standard output and standard error.
struct ConverterRun {
  int status = -1;
  std::string out;
  std::string err;
  /// The last line of standard error, the one velmor shows.
  std::string last_line() const {
    const std::string text = err.ends_with('\n') ? err.substr(0, err.size() - 1) : err;
    return text.substr(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
  }
};

/// The program started with the input bytes on standard input and standard output into a
/// file, as velmor does; `environment` is added to the test's own. It works in the test's
/// directory with `in_dir`, else where the test does. Its pid, or 0 when it cannot start.
inline pid_t start_converter(const TempDir& dir, const std::vector<std::string>& arguments,
                             const std::string& input,
                             const std::vector<std::string>& environment = {},
                             bool in_dir = false) {
  const std::string in = dir.file("run.in"), out = dir.file("run.out"), err = dir.file("run.err");
  write_file(in, input);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (in_dir) posix_spawn_file_actions_addchdir_np(&files, dir.path.c_str());
  std::vector<std::string> words{VELMOR_PDF_BINARY};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> variables(environment);
  for (char** v = environ; *v != nullptr; ++v) variables.emplace_back(*v);
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), envp.data()) != 0) {
    ADD_FAILURE() << "cannot start " << argv[0];
    pid = 0;
  }
  posix_spawn_file_actions_destroy(&files);
  return pid;
}

/// How the program started by start_converter ended, and what it printed.
inline ConverterRun finish_converter(const TempDir& dir, pid_t pid) {
  ConverterRun run;
  int status = 0;
  if (pid > 0 && ::waitpid(pid, &status, 0) == pid)
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = file_bytes(dir.file("run.out"));
  run.err = file_bytes(dir.file("run.err"));
  return run;
}

/// The program run to its end, as start_converter starts it.
inline ConverterRun run_converter(const TempDir& dir, const std::vector<std::string>& arguments,
                                  const std::string& input,
                                  const std::vector<std::string>& environment = {},
                                  bool in_dir = false) {
  return finish_converter(dir, start_converter(dir, arguments, input, environment, in_dir));
}

}  // namespace velmor::testing
