// wellspring-promo: serves a promotion folder (the list, icons and clips) for the game to
// download, on the loopback address by default.
//   serve --dir DIR --port N [--host ADDR] [--slow MS]
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "tools/promo/PromoServer.h"

namespace {

const char* kUsage =
    "usage:\n"
    "  wellspring-promo serve --dir DIR --port N [--host ADDR] [--slow MS]\n"
    "Serves DIR over http; \"{{base}}\" in its .json files becomes http://ADDR:N.\n"
    "The game reads the list's address from \"promotionUrl\" in its deployment file\n"
    "(remote-settings.json in the data folder, or --settings-config FILE).\n";

// Returns the exit status 2 for a bad command line, which main passes on; a failure to listen
// exits with 1 instead.
int Usage(const std::string& why) {
  std::fprintf(stderr, "wellspring-promo: %s\n%s", why.c_str(), kUsage);
  return 2;
}

// The digit cap keeps the later std::stoi calls from overflowing: five digits reach 99999 and
// seven 9999999, both within a 32-bit int. Empty text, signs and blanks fail too.
bool WholeNumber(const std::string& s, size_t digits) {
  return !s.empty() && s.size() <= digits && s.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage("no command");
  if (args[0] == "--help" || args[0] == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (args[0] != "serve") return Usage("unknown command " + args[0]);
  std::string dir, port, host = "127.0.0.1", slow = "0";
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Checked before the option's name, so each args[++i] below stays in range. A lone unknown
    // option at the end is therefore reported as wanting a value.
    if (i + 1 >= args.size()) return Usage(a + " wants a value");
    if (a == "--dir") dir = args[++i];
    else if (a == "--port") port = args[++i];
    else if (a == "--host") host = args[++i];
    else if (a == "--slow") slow = args[++i];
    else return Usage("unknown option " + a);
  }
  if (dir.empty() || port.empty()) return Usage("serve needs --dir DIR and --port N");
  if (!std::filesystem::is_directory(dir)) return Usage(dir + " is not a folder");
  // WholeNumber must come first, since std::stoi throws on text without digits. "70000" passes it
  // with five digits and is then refused by the range test.
  if (!WholeNumber(port, 5) || std::stoi(port) > 65535) return Usage("--port wants a number from 0 to 65535");
  if (!WholeNumber(slow, 7)) return Usage("--slow wants a whole number of milliseconds up to 9999999");
  ws::promo_tool::PromoServer server({dir, std::stoi(slow)}, [](const std::string& line) {
    std::cout << "[promo server] " << line << std::endl;
  });
  // Binding comes before the address is printed because Base() gets its port there: with --port 0
  // the system picks one.
  if (server.Bind(host, std::stoi(port)) < 0) {
    std::fprintf(stderr, "wellspring-promo: cannot listen on %s:%s: %s; not serving\n", host.c_str(), port.c_str(),
                 server.BindError().c_str());
    return 1;
  }
  std::cout << "[promo server] serving " << dir << " on " << server.Base() << "/ (the list: " << server.Base()
            << "/promotions.json)" << std::endl;
  // Blocks here for as long as the server runs.
  return server.Listen() ? 0 : 1;
}
