// The two kinds of failure the engine knows: a scene error (raised by game code
// or an empty handle, ends the current callback) and bad data (a broken file).
// Any thread: a background scene read throws DataError on its worker, and the load hands it to the
// main thread.
#pragma once

#include <stdexcept>
#include <string>

namespace fw {

class SceneError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A broken scene, template or resource file. `what()` names file, object path and field.
class DataError : public std::runtime_error {
 public:
  DataError(std::string file, std::string objectPath, std::string field, std::string message);
  const std::string& file() const { return file_; }
  const std::string& objectPath() const { return objectPath_; }
  const std::string& field() const { return field_; }
  const std::string& message() const { return message_; }

 private:
  std::string file_, objectPath_, field_, message_;
};

}  // namespace fw
