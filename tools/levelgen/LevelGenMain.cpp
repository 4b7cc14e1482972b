// wellspring-levelgen: writes level sources for the level crawler.
//
//   wellspring-levelgen --seed N --count N --out DIR [--first N] [--from D] [--to D]
//                       [--curve linear|smooth]
//
// Writes DIR/<number>.txt for each level (through a temporary name, renamed into place), one
// line per file on stdout. The same arguments give byte-identical files.
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/levelgen/LevelGenerator.h"

namespace {

namespace fs = std::filesystem;

template <typename T>
bool Number(const std::string& text, T* out) {
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
  return !text.empty() && ec == std::errc() && ptr == text.data() + text.size();
}

int Usage(const std::string& problem) {
  std::fprintf(stderr,
               "wellspring-levelgen: %s\n"
               "usage: wellspring-levelgen --seed N --count N --out DIR [--first N] [--from D] [--to D] [--curve linear|smooth]\n"
               "  difficulty D from 0 (3x3, straight pipes) to 1 (9x7, long paths with crossings)\n",
               problem.c_str());
  return 2;
}

bool WriteAtomically(const fs::path& target, const std::string& text) {
  fs::path temporary = target.parent_path() / ("." + target.filename().string() + ".writing");
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) return false;
  }
  std::error_code ec;
  fs::rename(temporary, target, ec);
  if (ec) fs::remove(temporary, ec);
  return !ec;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  ws::LevelGenDef def;
  fs::path out;
  bool seeded = false, counted = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help") return Usage("generates level sources"), 0;
    if (i + 1 >= args.size()) return Usage(a + " needs a value");
    const std::string& v = args[++i];
    if (a == "--seed") {
      if (!Number(v, &def.seed)) return Usage("--seed needs a non-negative whole number");
      seeded = true;
    } else if (a == "--count") {
      if (!Number(v, &def.count) || def.count < 1 || def.count > 999) return Usage("--count needs 1 to 999");
      counted = true;
    } else if (a == "--first") {
      if (!Number(v, &def.firstNumber) || def.firstNumber < 1 || def.firstNumber > 999) return Usage("--first needs 1 to 999");
    } else if (a == "--from" || a == "--to") {
      double d = 0;
      if (!Number(v, &d) || d < 0 || d > 1) return Usage(a + " needs a difficulty from 0 to 1");
      (a == "--from" ? def.from : def.to) = d;
    } else if (a == "--curve") {
      if (v == "linear") def.curve = ws::DifficultyCurve::Linear;
      else if (v == "smooth") def.curve = ws::DifficultyCurve::Smooth;
      else return Usage("--curve is linear or smooth");
    } else if (a == "--out") {
      out = v;
    } else {
      return Usage("unknown option '" + a + "'");
    }
  }
  if (!seeded || !counted || out.empty()) return Usage("--seed, --count and --out are required");
  if (def.firstNumber + def.count - 1 > 999) return Usage("level numbers end at 999");
  std::error_code ec;
  fs::create_directories(out, ec);
  if (ec) {
    std::fprintf(stderr, "wellspring-levelgen: cannot create %s (%s)\n", out.string().c_str(), ec.message().c_str());
    return 1;
  }
  for (const ws::GeneratedSource& s : ws::GenerateLevelSources(def)) {
    fs::path target = out / (std::to_string(s.number) + ".txt");
    if (!WriteAtomically(target, s.text)) {
      std::fprintf(stderr, "wellspring-levelgen: cannot write %s; stopping\n", target.string().c_str());
      return 1;
    }
    std::printf("%s (difficulty %.3f)\n", target.string().c_str(), s.difficulty);
  }
  return 0;
}
