// Which moves a ply's list holds: every move, for full-width nodes, or the
// captures, en-passant captures and queen promotions that the quiescence
// search tries. A side in check gets its evasions either way.
#pragma once

#include <cstdint>

enum class MoveSelection : std::uint8_t { AllMoves, Captures };
