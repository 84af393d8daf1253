#pragma once
#include <fstream>
#include <iterator>
#include <string>

namespace velmor::testing {

/// A file's bytes as they are; empty when there is no file.
inline std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Writes bytes as the whole file.
inline void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace velmor::testing
