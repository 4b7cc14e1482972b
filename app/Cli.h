// CLI11 glue shared by the command lines of the game, its subcommands and the tools: one parse
// call that turns CLI11's failures into the one-line reasons our programs print before exiting
// with code 2, and value options checked by our own rules with our own messages.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/NumberText.h"

namespace ws::cli {

// What a parse found: a usage error (the reason), a request for help, or neither.
struct Outcome {
  std::string error;
  bool help = false;
  std::vector<std::string> unknown;  // arguments no option or positional took, in order
  bool ok() const { return error.empty(); }
};

// The options of `app` as a usage text: CLI11's layout, wide enough that no option's name and
// value run into its help text, which is never wrapped.
inline void Describe(CLI::App& app) {
  app.get_formatter()->column_width(26);
  app.allow_extras(true);  // our programs name an unknown argument themselves
}

// Parses `args` (without the program name). An option left without its value is reported as
// "option --x needs a value"; a checker's own message is passed through as it is.
inline Outcome Parse(CLI::App& app, const std::vector<std::string>& args) {
  Outcome outcome;
  std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them from the back
  try {
    app.parse(reversed);
    outcome.unknown = app.remaining();
  } catch (const CLI::CallForHelp&) {
    outcome.help = true;
  } catch (const CLI::ArgumentMismatch& e) {
    const std::string what = e.what();
    outcome.error = "option " + what.substr(0, what.find(':')) + " needs a value";
  } catch (const CLI::ParseError& e) {
    outcome.error = e.what();
  }
  return outcome;
}

// A value option whose text `accept` checks and keeps; when it refuses, `reason(text)` is the
// usage error. The last of repeated options wins, as it always has.
inline CLI::Option* AddValue(CLI::App& app, const std::string& name, const std::string& valueName,
                             const std::string& help, std::function<bool(const std::string&)> accept,
                             std::function<std::string(const std::string&)> reason) {
  auto check = [accept = std::move(accept), reason = std::move(reason)](const std::string& text) {
    if (!accept(text)) throw CLI::ValidationError(reason(text));
  };
  return app.add_option_function<std::string>(name, check, help)
      ->type_name(valueName)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

// A plain text option (a file, a folder, an address), the last one given wins.
inline CLI::Option* AddText(CLI::App& app, const std::string& name, const std::string& valueName,
                            const std::string& help, std::function<void(const std::string&)> keep) {
  return app.add_option_function<std::string>(name, std::move(keep), help)
      ->type_name(valueName)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

// A whole number from `min` to `max` kept in `*out`; `reason(text)` is the usage error otherwise.
template <typename T, typename Out>
CLI::Option* AddNumber(CLI::App& app, const std::string& name, const std::string& valueName, const std::string& help,
                       Out* out, T min, T max, std::function<std::string(const std::string&)> reason) {
  auto accept = [out, min, max](const std::string& text) {
    T n{};
    if (!ParseNumber(text, &n) || !(n >= min && n <= max)) return false;  // so "nan" is refused too
    *out = n;
    return true;
  };
  return AddValue(app, name, valueName, help, accept, std::move(reason));
}

}  // namespace ws::cli
