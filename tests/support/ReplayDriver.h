// Plays replay text (the format of app/Replay.h) inside a test's own engine and headless host,
// so a test says what the player does the way a replay file and a bug report do.
#pragma once

#include <string>

namespace ws {

class HeadlessHost;

// Parses `text` and plays it to its end (or a failed step). False, with the reason in `why`,
// when the text is refused or a step fails; at most `maxFrames` frames are run.
bool PlayReplay(HeadlessHost& host, const std::string& text, std::string* why = nullptr, int maxFrames = 100000);

}  // namespace ws
