#pragma once
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

namespace velmor::testing {

/// The real program (VELMOR_BINARY, or `program` with the words before velmor's own, as a
/// tracer runs it) started in `dir`, standard input at its end at once, standard output
/// and error into the files named, or onto the descriptors given; under the file-size
/// limit given.
struct VelmorChild {
  std::filesystem::path dir;
  std::vector<std::string> arguments;
  std::string out, err;
  rlim_t file_size_limit = RLIM_INFINITY;
  std::vector<std::string> program = {};
  std::vector<std::string> environment = {};  ///< "NAME=value", set in the child
  int out_fd = -1, err_fd = -1;               ///< used instead of out and err where set
  std::string binary = VELMOR_BINARY;         ///< or a copy the user nobody may run

  pid_t start() const {
    std::vector<std::string> words(program);
    words.push_back(binary);
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables(environment);
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    // An input that ends at once, as /dev/null's, without a device of the machine.
    int input[2];
    if (::pipe(input) != 0) ::_exit(127);
    ::close(input[1]);
    const int to_out =
        out_fd >= 0 ? out_fd : ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int to_err =
        err_fd >= 0 ? err_fd : ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (to_out < 0 || to_err < 0 || ::chdir(dir.c_str()) != 0) ::_exit(127);
    ::dup2(input[0], 0);
    ::dup2(to_out, 1);
    ::dup2(to_err, 2);
    for (std::string& variable : variables) ::putenv(variable.data());
    // As a program started from a terminal has them, whoever started the tests.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ}) std::signal(signal, SIG_DFL);
    const rlimit limit{file_size_limit, file_size_limit};
    if (file_size_limit != RLIM_INFINITY && ::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(127);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
};

/// How the child ended: its exit status, 128 + N after signal N.
inline int ended(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace velmor::testing
