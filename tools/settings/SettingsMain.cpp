// wellspring-settings: the operator's tool for the settings document.
//   encrypt --doc FILE [KEYS]          the served Base64 text of the document, on stdout
//   decrypt --in FILE [KEYS]           the document of a served text, on stdout
//   serve --doc FILE --port N [--host ADDR] [--fail 500|empty|garbage|slow[=MS]] [KEYS]
// KEYS: --key-file F --iv-file F, or --key-hex H --iv-hex H, or --config DEPLOYMENT.json (its
// "code" and "codeiv"); without them, the deployment defaults. The key and IV are never printed.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/Cli.h"
#include "tools/settings/SettingsServer.h"

namespace {

using namespace ws::settings_tool;

// Printed on stdout when help is asked for and on stderr by Usage, so both show the same text.
const char* kUsage =
    "usage:\n"
    "  wellspring-settings encrypt --doc FILE [KEYS]\n"
    "  wellspring-settings decrypt --in FILE [KEYS]\n"
    "  wellspring-settings serve --doc FILE --port N [--host ADDR] [--fail 500|empty|garbage|slow[=MS]] [KEYS]\n"
    "KEYS (each of key and IV on its own; default: the deployment defaults, placeholders):\n"
    "  --key-file F --iv-file F     files holding the 32-byte key and the 16-byte IV\n"
    "  --key-hex H --iv-hex H       the same as 64 and 32 hex digits (visible to other users\n"
    "                               of this machine in the process list: prefer files)\n"
    "  --config FILE                a deployment settings file: its \"code\" and \"codeiv\"\n";

// Returns 2 so that a caller can refuse the command line in one step with "return Usage(...)". The
// text goes to stderr because stdout carries the document in encrypt and decrypt, where a message
// would end up in a redirected file.
int Usage(const std::string& why) {
  std::fprintf(stderr, "wellspring-settings: %s\n%s", why.c_str(), kUsage);
  return 2;
}

// Binary mode keeps the bytes as they are on disk. When the file cannot be opened it returns false
// and leaves `out` untouched; an empty file gives true and an empty string, so judging the content
// is left to the caller.
bool ReadFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream s;
  s << in.rdbuf();
  out = s.str();
  return true;
}

}  // namespace

// Checks run from general to specific: the command, the option syntax, the key and IV, then what
// the command itself needs. Exit code 2 means the command line was refused, which includes an
// unreadable file and keys that cannot be resolved. Exit code 1 means encrypting, decrypting,
// binding or listening failed, and 0 means success.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage("no command");
  if (args[0] == "--help" || args[0] == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  const std::string command = args[0];
  if (command != "encrypt" && command != "decrypt" && command != "serve") return Usage("unknown command " + command);

  std::map<std::string, std::string> opt;
  CLI::App app("", "wellspring-settings " + command);
  ws::cli::Describe(app);
  // All options are registered for every command, and each command refuses the ones it has no use
  // for further down. TakeAll makes the parser collect repeated values, so that the loop below can
  // report a repeated option in this tool's own words.
  for (const char* name : {"--doc", "--in", "--port", "--host", "--fail", "--key-file", "--iv-file", "--key-hex", "--iv-hex", "--config"})
    app.add_option(name)->type_name("VALUE")->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
  ws::cli::Outcome parsed = ws::cli::Parse(app, std::vector<std::string>(args.begin() + 1, args.end()));
  if (parsed.help) return std::fputs(kUsage, stdout), 0;
  if (!parsed.ok()) return Usage(parsed.error);
  // An unknown option is named without anything after '=', which may be a key.
  if (!parsed.unknown.empty()) return Usage("unknown option " + parsed.unknown.front().substr(0, parsed.unknown.front().find('=')));
  for (const CLI::Option* option : app.get_options()) {
    if (option->count() > 1) return Usage(option->get_name() + " given twice");
    if (option->count() == 1) opt[option->get_name()] = option->results().front();
  }
  // An option that was not given becomes nullopt, which stays distinct from one given with an
  // empty value.
  auto get = [&](const char* name) -> std::optional<std::string> {
    auto it = opt.find(name);
    return it == opt.end() ? std::nullopt : std::optional<std::string>(it->second);
  };

  // Resolved before any command runs, so a bad key or IV stops all three commands in the same way,
  // before a document is opened or a port is bound.
  SecretSources sources{get("--key-file"), get("--iv-file"), get("--key-hex"), get("--iv-hex"), get("--config")};
  auto secrets = ResolveSecrets(sources);
  if (!secrets.ok()) return Usage(secrets.error());
  if (secrets.value().usedDefaultKey)
    std::fprintf(stderr, "wellspring-settings: using the placeholder key or IV of the deployment defaults\n");

  if (command == "encrypt" || command == "decrypt") {
    const char* inOption = command == "encrypt" ? "--doc" : "--in";
    // The last entry is the other command's input option: encrypt refuses --in and decrypt refuses
    // --doc, so a mixed-up call stops here and does not ignore the file it was given.
    for (const char* other : {"--port", "--host", "--fail", command == "encrypt" ? "--in" : "--doc"})
      if (opt.count(other)) return Usage(std::string(other) + " is not an option of " + command);
    auto path = get(inOption);
    if (!path) return Usage(command + " needs " + inOption + " FILE");
    std::string text;
    if (!ReadFile(*path, text)) return Usage("cannot read " + *path);
    auto result = command == "encrypt" ? EncryptDocument(text, secrets.value()) : DecryptServedText(text, secrets.value());
    if (!result.ok()) {
      std::fprintf(stderr, "wellspring-settings: %s: %s\n", path->c_str(), result.error().c_str());
      return 1;
    }
    // fwrite takes the length from the result, so a zero byte in a decrypted document does not cut
    // the output short.
    std::fwrite(result.value().data(), 1, result.value().size(), stdout);
    // Only the Base64 text gets a closing newline; a decrypted document is written exactly as it
    // came out, with no byte added.
    if (command == "encrypt") std::fputc('\n', stdout);
    return 0;
  }

  // serve
  if (opt.count("--in")) return Usage("--in is not an option of serve");
  auto doc = get("--doc");
  auto portText = get("--port");
  if (!doc || !portText) return Usage("serve needs --doc FILE and --port N");
  // The tests run left to right, so stoi only sees one to five digits and can neither throw nor
  // overflow. "65535" passes, "65536" fails the last test, and "-1" or "80a" fails the digit test.
  // "0" is accepted and asks for any free port.
  if (portText->empty() || portText->size() > 5 || portText->find_first_not_of("0123456789") != std::string::npos ||
      std::stoi(*portText) > 65535)
    return Usage("--port wants a number from 0 to 65535");
  ServeOptions serve;
  serve.documentPath = *doc;
  serve.secrets = secrets.value();
  // The options go in by value and come back with the failure mode set, so the document path and
  // secrets filled in above survive the assignment.
  if (auto fail = get("--fail")) {
    auto failMode = ParseFailMode(*fail, serve);
    if (!failMode.ok()) return Usage(failMode.error());
    serve = failMode.value();
  }
  std::string text;
  // A trial run: the document is read and encrypted once before the port is bound, so a document
  // that cannot be served stops the tool at the start and not at the first request. The result is
  // dropped, because the server reads the file again for its answers.
  if (!ReadFile(*doc, text)) return Usage("cannot read " + *doc);
  if (auto check = EncryptDocument(text, serve.secrets); !check.ok()) {
    std::fprintf(stderr, "wellspring-settings: %s: %s\n", doc->c_str(), check.error().c_str());
    return 1;
  }
  // std::endl flushes each line, so the log shows up at once even when stdout is a pipe or a file.
  SettingsServer server(serve, [](const std::string& line) {
    std::cout << "[settings server] " << line << std::endl;
  });
  const std::string host = get("--host").value_or("127.0.0.1");
  int port = server.Bind(host, std::stoi(*portText));
  if (port < 0) {
    std::fprintf(stderr, "wellspring-settings: cannot listen on %s:%s: %s; not serving\n", host.c_str(),
                 portText->c_str(), server.BindError().c_str());
    return 1;
  }
  // Prints the port that Bind returned, not the one asked for; with --port 0 this line is where
  // the user learns the real number.
  std::cout << "[settings server] serving " << *doc << " on http://" << host << ":" << port
            << "/ (any path, POST)" << std::endl;
  return server.Listen() ? 0 : 1;
}
