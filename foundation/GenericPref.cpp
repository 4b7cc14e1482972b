// The small XML form of GenericPref: writing, reading through pugixml into exactly the flat shape
// written (a root holding text or a list of text-only elements), and the store access.
#include "foundation/GenericPref.h"

#include <charconv>
#include <cstdint>

#include <pugixml.hpp>

#include "engine/Log.h"
#include "foundation/NumberText.h"
#include "platform/PreferenceStore.h"

namespace ws::xml_detail {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

bool IsBlank(std::string_view s) { return Trim(s).empty(); }

// pugixml keeps a reference it does not know ("&nbsp;") as literal text and writes code points
// past U+10FFFF as bytes that are not UTF-8; a stored text with either is refused instead, so
// what is read back is exactly what a writer meant.
bool CheckReferences(std::string_view xml, std::string& error) {
  for (size_t at = xml.find('&'); at != std::string_view::npos; at = xml.find('&', at + 1)) {
    const size_t end = xml.find(';', at);
    if (end == std::string_view::npos) return error = "an unterminated entity", false;
    const std::string_view name = xml.substr(at + 1, end - at - 1);
    if (name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos") continue;
    if (name.size() < 2 || name[0] != '#') return error = "an unknown entity &" + std::string(name) + ";", false;
    const bool hex = name[1] == 'x';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    uint32_t cp = 0;
    auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
    if (digits.empty() || ec != std::errc() || p != digits.data() + digits.size() || cp > 0x10FFFF)
      return error = "a bad character reference &" + std::string(name) + ";", false;
  }
  return true;
}

bool IsText(const pugi::xml_node& n) { return n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata; }

// The text of an element that may hold only text; false when it holds elements.
bool TextOf(const pugi::xml_node& element, std::string& text) {
  text.clear();
  for (const pugi::xml_node& n : element.children()) {
    if (n.type() == pugi::node_element) return false;
    if (IsText(n)) text += n.value();
  }
  return true;
}

// The one root element of a fragment, or an empty node with `error` set.
pugi::xml_node RootOf(const pugi::xml_document& parsed, std::string& error) {
  pugi::xml_node root;
  for (const pugi::xml_node& n : parsed.children()) {
    if (IsText(n) && IsBlank(n.value())) continue;
    if (n.type() != pugi::node_element && !IsText(n)) continue;  // a declaration or instruction
    if (!root && n.type() == pugi::node_element) {
      root = n;
      continue;
    }
    error = root ? "text after the root element" : "no root element";
    return {};
  }
  if (!root) error = "no root element";
  return root;
}

}  // namespace

std::optional<Document> Parse(std::string_view xml, std::string& error) {
  if (!CheckReferences(xml, error)) return std::nullopt;
  // A fragment, so text around the root is seen (and refused) rather than dropped; blank text is
  // kept, so a string of spaces reads back as written; line ends are kept as stored.
  constexpr unsigned kFlags = (pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_fragment) & ~pugi::parse_eol;
  pugi::xml_document parsed;
  pugi::xml_parse_result result = parsed.load_buffer(xml.data(), xml.size(), kFlags, pugi::encoding_utf8);
  if (!result) {
    error = std::string(result.description()) + " at byte " + std::to_string(result.offset);
    return std::nullopt;
  }
  pugi::xml_node root = RootOf(parsed, error);
  if (!root) return std::nullopt;
  Document doc;
  doc.root = root.name();
  std::string rawText;
  for (const pugi::xml_node& n : root.children()) {
    if (IsText(n)) {
      rawText += n.value();
    } else if (n.type() == pugi::node_element) {
      Element child{n.name(), {}};
      if (!TextOf(n, child.text)) {
        error = "<" + child.name + "> holds elements; only text is supported";
        return std::nullopt;
      }
      doc.children.push_back(std::move(child));
    }
  }
  if (doc.children.empty()) doc.text = std::move(rawText);
  else if (!IsBlank(rawText)) {
    error = "<" + doc.root + "> mixes text and elements";
    return std::nullopt;
  }
  return doc;
}

std::string Escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n')
          out += "&#" + std::to_string(static_cast<int>(c)) + ";";
        else
          out += c;
    }
  }
  return out;
}

std::string Wrap(std::string_view root, std::string_view inner) {
  std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?><";
  out.append(root).append(">").append(inner).append("</").append(root).append(">");
  return out;
}

std::string Format(int value) { return std::to_string(value); }

std::string Format(float value) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return ec == std::errc() ? std::string(buf, end) : "0";
}

bool Read(std::string_view text, int& out) { return ParseNumber(Trim(text), &out); }

bool Read(std::string_view text, float& out) { return ParseNumber(Trim(text), &out); }

std::optional<std::string> LoadText(const std::string& key) {
  PreferenceStore& store = PreferenceStore::Current();
  if (!store.HasKey(key)) return std::nullopt;
  return store.GetString(key);
}

void SaveText(const std::string& key, const std::string& xml) { PreferenceStore::Current().SetString(key, xml); }

void LogInvalid(const std::string& key, std::string_view type, const std::string& error) {
  Log::Error("GenericPref: \"" + key + "\" does not hold a valid <" + std::string(type) + "> text (" + error +
             "); nothing was loaded");
}

}  // namespace ws::xml_detail
