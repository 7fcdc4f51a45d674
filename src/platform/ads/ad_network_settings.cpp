// Reading ad-network.json field by field, so one bad value costs only itself.
#include "platform/ads/ad_network_settings.h"

#include <cmath>
#include <functional>
#include <limits>
#include <map>

#include "platform/errors.h"
#include "platform/log.h"
#include "platform/resources.h"

namespace fw {

namespace {

// Reads the advert network's JSON file into settings that start as defaults, replacing only the
// values that pass their checks. ReadAdNetworkSettings handles the file and its top-level keys,
// and passes each advert type's object to ReadUnit. That looks every field up in the table from
// Readers, whose entries check the value through Number, Code or Name. A failed check throws Bad,
// which ReadUnit logs before going on to the next field.
constexpr AdUnitType kUnits[] = {AdUnitType::Interstitial, AdUnitType::Rewarded,
                                 AdUnitType::AppOpen, AdUnitType::Banner};

// A field's reader: throws a message when the value is bad.
using FieldReader = std::function<void(const Json&, AdUnitSettings&)>;

// Carries only the complaint; ReadUnit adds the file and field when it catches it.
struct Bad {
  std::string message;
};

double Number(const Json& v, double min, double max, const char* what) {
  // The type test must come first: get throws the JSON library's own error on a text, which the
  // catch of Bad in ReadUnit would not take. Both limits are themselves allowed.
  if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < min ||
      v.get<double>() > max)
    throw Bad{std::string("expected ") + what + ", got " + v.dump().substr(0, 200)};
  return v.get<double>();
}

int Code(const Json& v) {
  // Compared as 64 bits, so 3000000000 is refused instead of being narrowed to some other int. A
  // value written 1.0 is refused too, as it is not stored as an integer.
  if (!v.is_number_integer() || v.get<int64_t>() < std::numeric_limits<int>::min() ||
      v.get<int64_t>() > std::numeric_limits<int>::max())
    throw Bad{"expected a whole number, got " + v.dump().substr(0, 200)};
  return static_cast<int>(v.get<int64_t>());
}

std::string Name(const Json& v) {
  if (!v.is_string() || v.get_ref<const std::string&>().empty())
    throw Bad{"expected a non-empty text, got " + v.dump().substr(0, 200)};
  return v.get<std::string>();
}

const std::map<std::string, FieldReader, std::less<>>& Readers(AdUnitType type) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // Built on the first call and kept. Each reader assigns only after its check has returned, so a
  // bad value leaves the earlier setting in place.
  static const std::map<std::string, FieldReader, std::less<>> full = {
      {"latency",
       [](const Json& v, AdUnitSettings& u) { u.latency = Number(v, 0, kInf, "seconds >= 0"); }},
      {"fill", [](const Json& v, AdUnitSettings& u) { u.fill = Number(v, 0, 1, "a rate 0..1"); }},
      {"loadErrorCode", [](const Json& v, AdUnitSettings& u) { u.loadErrorCode = Code(v); }},
      {"loadErrorName", [](const Json& v, AdUnitSettings& u) { u.loadErrorName = Name(v); }},
      {"displayFailRate",
       [](const Json& v, AdUnitSettings& u) {
         u.displayFailRate = Number(v, 0, 1, "a rate 0..1");
       }},
      {"displayErrorCode", [](const Json& v, AdUnitSettings& u) { u.displayErrorCode = Code(v); }},
      {"displayErrorName", [](const Json& v, AdUnitSettings& u) { u.displayErrorName = Name(v); }},
      {"duration",
       [](const Json& v, AdUnitSettings& u) { u.duration = Number(v, 0, kInf, "seconds >= 0"); }},
  };
  static const std::map<std::string, FieldReader, std::less<>> banner = [] {
    // Starts from a copy of the full table, so a banner takes the shared fields as well as
    // refresh. For the other types refresh is an unknown field.
    auto m = full;
    m["refresh"] = [](const Json& v, AdUnitSettings& u) {
      u.refresh = Number(v, 0.001, kInf, "seconds > 0");
    };
    return m;
  }();
  return type == AdUnitType::Banner ? banner : full;
}

void ReadUnit(const Json& doc, const std::string& file, AdUnitType type, AdUnitSettings& unit) {
  const std::string name = AdUnitTypeName(type);
  // Logged once for the whole unit, which then keeps its defaults.
  if (!doc.is_object()) {
    Log::EngineError(DataError(file, "", name, "expected an object").what());
    return;
  }
  const auto& readers = Readers(type);
  for (const auto& [key, value] : doc.items()) {
    std::string field = name + "." + key;
    auto it = readers.find(key);
    try {
      // Thrown inside the try so that an unknown field is logged in the same way as a bad value.
      if (it == readers.end()) throw Bad{"unknown field"};
      it->second(value, unit);
    } catch (const Bad& bad) {
      Log::EngineError(DataError(file, "", field, bad.message).what());
    }
  }
}

}  // namespace

AdNetworkSettings::AdNetworkSettings() {
  // Set before any file is read, so these durations hold unless the file gives a valid one.
  unit(AdUnitType::Rewarded).duration = 15;
  unit(AdUnitType::AppOpen).duration = 3;
}

AdNetworkSettings ReadAdNetworkSettings(const std::filesystem::path& file) {
  AdNetworkSettings out;
  const std::string name = file.string();
  Json doc;
  try {
    doc = ReadJsonFile(file, name);
  } catch (const DataError& e) {
    Log::EngineError(e.what());
    return out;
  } catch (const Json::exception& e) {  // numbers out of range and the like
    Log::EngineError(DataError(name, "", "", e.what()).what());
    return out;
  }
  if (!doc.is_object()) {
    Log::EngineError(DataError(name, "", "", "expected an object").what());
    return out;
  }
  for (const auto& [key, value] : doc.items()) {
    if (key == "seed") {
      // 7 is taken; -1, 7.5 and "7" are logged and leave the seed as it was.
      if (value.is_number_unsigned())
        out.seed = value.get<uint64_t>();
      else
        Log::EngineError(
            DataError(name, "", key,
                      "expected a whole number >= 0, got " + value.dump().substr(0, 200))
                .what());
      continue;
    }
    const AdUnitType* type = nullptr;
    // Bound by reference because the address is kept: it must point into kUnits, not at a loop
    // copy that is gone when ReadUnit needs it.
    for (const AdUnitType& t : kUnits)
      if (key == AdUnitTypeName(t)) type = &t;
    if (!type) {
      Log::EngineError(DataError(name, "", key, "unknown field").what());
      continue;
    }
    ReadUnit(value, name, *type, out.unit(*type));
  }
  return out;
}

}  // namespace fw
