// Puzzle sound cues. The sound manager arrives with the player-state work; until a scene holds
// one, cues are silent.
#include "core/PuzzleSounds.h"

namespace ws {

void PlayPuzzleSound(PuzzleSound) {}

}  // namespace ws
