// The small XML form of GenericPref: writing, a reader for exactly the flat shape written
// (a root holding text or a list of text-only elements), and the store access.
#include "foundation/GenericPref.h"

#include <charconv>
#include <cstdint>

#include "engine/Log.h"
#include "platform/PreferenceStore.h"

namespace ws::xml_detail {
namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes the five named entities and numeric references.
bool Decode(std::string_view raw, std::string& out, std::string& error) {
  out.clear();
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '&') {
      out += raw[i];
      continue;
    }
    size_t end = raw.find(';', i);
    if (end == std::string_view::npos) {
      error = "an unterminated entity";
      return false;
    }
    std::string_view name = raw.substr(i + 1, end - i - 1);
    if (name == "amp") out += '&';
    else if (name == "lt") out += '<';
    else if (name == "gt") out += '>';
    else if (name == "quot") out += '"';
    else if (name == "apos") out += '\'';
    else if (name.size() > 1 && name[0] == '#') {
      bool hex = name[1] == 'x';
      std::string_view digits = name.substr(hex ? 2 : 1);
      uint32_t cp = 0;
      auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
      if (ec != std::errc() || p != digits.data() + digits.size() || digits.empty() || cp > 0x10FFFF) {
        error = "a bad character reference &" + std::string(name) + ";";
        return false;
      }
      AppendUtf8(out, cp);
    } else {
      error = "an unknown entity &" + std::string(name) + ";";
      return false;
    }
    i = end;
  }
  return true;
}

// Reads a tag name at `pos` and skips to the end of the tag; `selfClosing` reports "/>".
bool ReadTag(std::string_view xml, size_t& pos, std::string& name, bool& selfClosing, std::string& error) {
  size_t start = pos;
  while (pos < xml.size() && !IsSpace(xml[pos]) && xml[pos] != '>' && xml[pos] != '/') ++pos;
  name = std::string(xml.substr(start, pos - start));
  size_t close = xml.find('>', pos);
  if (name.empty() || close == std::string_view::npos) {
    error = "a malformed tag";
    return false;
  }
  selfClosing = close > 0 && xml[close - 1] == '/';
  pos = close + 1;
  return true;
}

bool ExpectClose(std::string_view xml, size_t& pos, const std::string& name, std::string& error) {
  std::string closing = "</" + name;
  if (xml.substr(pos, closing.size()) != closing) {
    error = "<" + name + "> is not closed";
    return false;
  }
  pos += closing.size();
  while (pos < xml.size() && IsSpace(xml[pos])) ++pos;
  if (pos >= xml.size() || xml[pos] != '>') {
    error = "a malformed closing tag of <" + name + ">";
    return false;
  }
  ++pos;
  return true;
}

}  // namespace

std::optional<Document> Parse(std::string_view xml, std::string& error) {
  size_t pos = 0;
  auto skipSpace = [&] {
    while (pos < xml.size() && IsSpace(xml[pos])) ++pos;
  };
  skipSpace();
  if (xml.substr(pos, 2) == "<?") {
    size_t end = xml.find("?>", pos);
    if (end == std::string_view::npos) {
      error = "an unterminated declaration";
      return std::nullopt;
    }
    pos = end + 2;
    skipSpace();
  }
  if (pos >= xml.size() || xml[pos] != '<') {
    error = "no root element";
    return std::nullopt;
  }
  ++pos;
  Document doc;
  bool selfClosing = false;
  if (!ReadTag(xml, pos, doc.root, selfClosing, error)) return std::nullopt;
  std::string rawText;
  while (!selfClosing) {
    size_t lt = xml.find('<', pos);
    if (lt == std::string_view::npos) {
      error = "<" + doc.root + "> is not closed";
      return std::nullopt;
    }
    rawText += xml.substr(pos, lt - pos);
    pos = lt;
    if (xml.substr(pos, 2) == "</") {
      if (!ExpectClose(xml, pos, doc.root, error)) return std::nullopt;
      break;
    }
    ++pos;
    Element child;
    bool childClosed = false;
    if (!ReadTag(xml, pos, child.name, childClosed, error)) return std::nullopt;
    if (!childClosed) {
      size_t end = xml.find('<', pos);
      if (end == std::string_view::npos) {
        error = "<" + child.name + "> is not closed";
        return std::nullopt;
      }
      if (!Decode(xml.substr(pos, end - pos), child.text, error)) return std::nullopt;
      pos = end;
      if (!ExpectClose(xml, pos, child.name, error)) {
        if (xml.substr(end, 2) != "</") error = "<" + child.name + "> holds elements; only text is supported";
        return std::nullopt;
      }
    }
    doc.children.push_back(std::move(child));
  }
  skipSpace();
  if (pos != xml.size()) {
    error = "text after the root element";
    return std::nullopt;
  }
  if (!doc.children.empty()) {
    if (!Trim(rawText).empty()) {
      error = "<" + doc.root + "> mixes text and elements";
      return std::nullopt;
    }
  } else if (!Decode(rawText, doc.text, error)) {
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

bool Read(std::string_view text, int& out) {
  text = Trim(text);
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && p == text.data() + text.size() && !text.empty();
}

bool Read(std::string_view text, float& out) {
  text = Trim(text);
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && p == text.data() + text.size() && !text.empty();
}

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
