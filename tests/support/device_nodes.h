#pragma once
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace velmor::testing {

/// A device node of the tests' own, made with mknod in a scratch directory that goes with
/// the test program: no test writes to a device of the machine. Empty where mknod is not
/// allowed.
inline std::string device_node(const char* name, unsigned major, unsigned minor) {
  struct Scratch {
    std::string path;
    Scratch() {
      char pattern[] = "/tmp/velmor-devices-XXXXXX";
      if (::mkdtemp(pattern) != nullptr) path = pattern;
    }
    ~Scratch() {
      std::error_code ignored;
      if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
  };
  static const Scratch scratch;
  if (scratch.path.empty()) return "";
  const std::string node = scratch.path + '/' + name;
  struct stat st {};
  if (::lstat(node.c_str(), &st) == 0) return node;
  return ::mknod(node.c_str(), S_IFCHR | 0666, makedev(major, minor)) == 0 ? node : "";
}

/// A device on which every write fails with "no space left", as /dev/full is.
inline std::string full_device() {
  return device_node("full", 1, 7);
}

}  // namespace velmor::testing
