#pragma once
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/files.h"

namespace velmor::testing {

/// How a run of the program without a terminal ended.
struct Finished {
  int status = -1;  ///< the exit status, 128 + N after signal N
  std::string out, err;
};

/// The real program (VELMOR_BINARY) run to its end in `dir` with the arguments, standard
/// input from /dev/null; standard output into `out_file` when one is named (/dev/full),
/// else kept in Finished::out.
inline Finished run_velmor(const std::filesystem::path& dir,
                           const std::vector<std::string>& arguments,
                           const std::string& out_file = "") {
  char out_name[] = "/tmp/velmor-out-XXXXXX";
  char err_name[] = "/tmp/velmor-err-XXXXXX";
  const int out_fd =
      out_file.empty() ? ::mkstemp(out_name) : ::open(out_file.c_str(), O_WRONLY | O_CREAT, 0644);
  const int err_fd = ::mkstemp(err_name);
  std::vector<std::string> words{VELMOR_BINARY};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    ::dup2(in, 0);
    ::dup2(out_fd, 1);
    ::dup2(err_fd, 2);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(out_fd);
  ::close(err_fd);
  Finished finished;
  finished.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (out_file.empty()) {
    finished.out = file_bytes(out_name);
    ::unlink(out_name);
  }
  finished.err = file_bytes(err_name);
  ::unlink(err_name);
  return finished;
}

}  // namespace velmor::testing
