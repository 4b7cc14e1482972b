// Any small value kept in the preference store as a short XML text under a key of the caller's
// choosing. Nothing in the game uses it yet; it is here so a feature can keep a record without a
// store key per member.
//
// Supported: int, float, std::string, and records that list their members:
//
//   struct DailyBonus {
//     int day = 0;
//     float multiplier = 1;
//     std::string note;
//     static constexpr auto Fields() {
//       return std::tuple{XmlField{"day", &DailyBonus::day}, XmlField{"multiplier", &DailyBonus::multiplier},
//                         XmlField{"note", &DailyBonus::note}};
//     }
//   };
//   GenericPref<DailyBonus>::SavePref("daily_bonus", bonus);
//   std::optional<DailyBonus> back = GenericPref<DailyBonus>::LoadPref("daily_bonus");
//
// Text form: <?xml version="1.0" encoding="utf-8"?><DailyBonus><day>3</day>...</DailyBonus>;
// a plain value is <int>5</int>, <float>0.5</float> or <string>text</string>. Floats are written
// in their shortest exact form, so they read back bit for bit. Reading takes the members in any
// order, leaves a member that is missing at its default and ignores unknown elements.
//
// LoadPref gives nullopt for an absent key, and for a text that is not a valid T (logged).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "foundation/TypeName.h"

namespace ws {

// One member of a stored record: its element name and the member.
template <typename T, typename M>
struct XmlField {
  const char* name;
  M T::*member;
};

template <typename T>
concept XmlRecord = requires { T::Fields(); };

namespace xml_detail {

struct Element {
  std::string name;
  std::string text;  // entities already decoded
};

// A parsed document: the root's name, and either its text (a plain value) or its children.
struct Document {
  std::string root;
  std::string text;
  std::vector<Element> children;
};

std::optional<Document> Parse(std::string_view xml, std::string& error);
std::string Escape(std::string_view text);
std::string Wrap(std::string_view root, std::string_view inner);  // declaration + root element

std::string Format(int value);
std::string Format(float value);
inline std::string Format(const std::string& value) { return Escape(value); }
bool Read(std::string_view text, int& out);
bool Read(std::string_view text, float& out);
inline bool Read(std::string_view text, std::string& out) {
  out = std::string(text);
  return true;
}

template <typename M>
constexpr const char* PlainName() {
  if constexpr (std::is_same_v<M, int>) return "int";
  else if constexpr (std::is_same_v<M, float>) return "float";
  else return "string";
}

// The text of a key, or nullopt when the store has none.
std::optional<std::string> LoadText(const std::string& key);
void SaveText(const std::string& key, const std::string& xml);
void LogInvalid(const std::string& key, std::string_view type, const std::string& error);

}  // namespace xml_detail

template <typename T>
class GenericPref {
  static_assert(XmlRecord<T> || std::is_same_v<T, int> || std::is_same_v<T, float> || std::is_same_v<T, std::string>,
                "GenericPref stores int, float, std::string, or a type with a static Fields() list");

 public:
  // Serialises `obj` to XML text and stores it under `keyPref`.
  static void SavePref(const std::string& keyPref, const T& obj) { xml_detail::SaveText(keyPref, ToXml(obj)); }

  // The T stored under `keyPref`; nullopt when absent or not a valid T text (logged).
  static std::optional<T> LoadPref(const std::string& keyPref) {
    std::optional<std::string> text = xml_detail::LoadText(keyPref);
    if (!text) return std::nullopt;
    std::string error;
    std::optional<T> value = FromXml(*text, error);
    if (!value) xml_detail::LogInvalid(keyPref, RootName(), error);
    return value;
  }

  static std::string RootName() {
    if constexpr (XmlRecord<T>) return ShortTypeName(typeid(T));
    else return xml_detail::PlainName<T>();
  }

  static std::string ToXml(const T& obj) {
    std::string inner;
    if constexpr (XmlRecord<T>) {
      std::apply([&](const auto&... field) { ((inner += Child(field.name, xml_detail::Format(obj.*(field.member)))), ...); },
                 T::Fields());
    } else {
      inner = xml_detail::Format(obj);
    }
    return xml_detail::Wrap(RootName(), inner);
  }

  // Parses into a staging value, which is returned only when the whole text was valid.
  static std::optional<T> FromXml(std::string_view xml, std::string& error) {
    std::optional<xml_detail::Document> doc = xml_detail::Parse(xml, error);
    if (!doc) return std::nullopt;
    if (doc->root != RootName()) {
      error = "root element <" + doc->root + ">, expected <" + RootName() + ">";
      return std::nullopt;
    }
    T staged{};
    if constexpr (XmlRecord<T>) {
      for (const xml_detail::Element& e : doc->children) {
        bool ok = true;
        std::apply(
            [&](const auto&... field) { ((e.name == field.name ? (ok = xml_detail::Read(e.text, staged.*(field.member))) : false), ...); },
            T::Fields());
        if (!ok) {
          error = "<" + e.name + "> does not hold a value of its member's type";  // values stay out of logs
          return std::nullopt;
        }
      }
    } else if (!doc->children.empty() || !xml_detail::Read(doc->text, staged)) {
      error = "<" + RootName() + "> does not hold a plain value";
      return std::nullopt;
    }
    return staged;
  }

 private:
  static std::string Child(const char* name, const std::string& text) {
    return std::string("<") + name + ">" + text + "</" + name + ">";
  }
};

}  // namespace ws
