#pragma once

// Text helpers shared by the simulated instrument libraries.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace SimulatorText {

inline std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  std::string piece;
  std::istringstream stream(text);
  while (std::getline(stream, piece, separator)) pieces.push_back(piece);
  return pieces;
}

inline std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Copies the lines, one a line, into the caller's buffer as far as it holds them, NUL-terminated;
// answers the full length, so that a caller can ask again with a larger buffer.
inline std::int64_t copyLines(const std::vector<std::string>& lines, char* buffer, std::int64_t size) {
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  if (buffer && size > 0) {
    const size_t copied = std::min(all.size(), size_t(size - 1));
    std::memcpy(buffer, all.data(), copied);
    buffer[copied] = '\0';
  }
  return std::int64_t(all.size());
}

}  // namespace SimulatorText
