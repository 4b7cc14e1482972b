// The puzzle's sound cues, routed to the sound manager of the play scene when there is one.
#pragma once

namespace ws {

enum class PuzzleSound { RotatePipe, Water };

void PlayPuzzleSound(PuzzleSound sound);

}  // namespace ws
