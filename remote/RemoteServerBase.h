// The transport side of the remote settings: a component that fetches (or reads from its cache)
// the settings document and announces through OnFetchDone whether a document was decoded. The
// decoded document's members are in Data().
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Component.h"

namespace ws {

class RemoteServerBase : public Component {
 public:
  // Called with true when a document was decoded into Data(), false when decoding failed.
  std::vector<std::function<void(bool)>> OnFetchDone;

  virtual void Fetch() = 0;
  bool HasKey(const std::string& key) const { return data.is_object() && data.contains(key); }
  // The member's value as text (a JSON string's own text); empty when absent.
  std::string GetData(const std::string& key) const;
  const nlohmann::json& Data() const { return data; }
  // For a listener of OnFetchDone(true): the document just announced is not to be kept (it
  // yields no record, or a record in it failed), so a fresh answer is neither cached nor
  // stamped. Without a call the document is kept.
  void RefuseToKeep(std::string why) { keepRefusal = std::move(why); }

 protected:
  void RaiseFetchDone(bool isSuccess);
  nlohmann::json data = nlohmann::json::object();
  std::string keepRefusal;  // set during RaiseFetchDone(true) by RefuseToKeep
};

}  // namespace ws
