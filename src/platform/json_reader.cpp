// Bounded JSON parsing with errors that name the file.
#include "platform/json_reader.h"

#include <fmt/format.h>

#include <fstream>

#include "platform/errors.h"

namespace fw {

std::string Clip(std::string_view text, size_t limit) {
  if (text.size() <= limit) return std::string(text);
  size_t end = limit;
  // Back off continuation bytes so a UTF-8 character is never split.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end)) + "...";
}

Json ParseJson(std::string_view text, const std::string& name) {
  struct TooDeep {};
  // The parser itself keeps its own stack on the heap; the callback stops it
  // before a value deeper than the limit is built.
  auto limit = [](int depth, Json::parse_event_t event, Json&) {
    if (depth >= kMaxJsonDepth &&
        (event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start))
      throw TooDeep{};
    return true;
  };
  try {
    return Json::parse(text, limit);
  } catch (const TooDeep&) {
    throw DataError(name, "", "", fmt::format("nests deeper than {} levels", kMaxJsonDepth));
  } catch (const Json::exception& e) {
    // "[json.exception.parse_error.101] parse error at line 2, ..." without the prefix.
    std::string message = e.what();
    auto bracket = message.find("] ");
    if (bracket != std::string::npos) message.erase(0, bracket + 2);
    throw DataError(name, "", "", Clip(message));
  }
}

std::string ReadTextFile(const std::filesystem::path& file, const std::string& name) {
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec))
    throw DataError(name, "", "", "cannot read the file: it is a folder");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw DataError(name, "", "", "cannot read the file");
  std::string text;
  char block[1 << 16];
  while (in.read(block, sizeof block) || in.gcount() > 0)
    text.append(block, static_cast<size_t>(in.gcount()));
  if (in.bad()) throw DataError(name, "", "", "cannot read the file");
  return text;
}

Json ReadJsonFile(const std::filesystem::path& file, const std::string& name) {
  return ParseJson(ReadTextFile(file, name), name);
}

}  // namespace fw
