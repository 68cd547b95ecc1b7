// The neural evaluation: 768 piece-square inputs seen from each side, one
// hidden layer per side kept as an int16 accumulator, and one output, all in
// exact integer arithmetic. The file format is read by nnue_read; the
// accumulators live in a per-ply stack that the search pushes after every
// move it makes and pops after every unmake, and that brings an entry up to
// date only when the entry is evaluated.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/makemove.h"
#include "board/move.h"

constexpr int NNUE_INPUTS = 768;
constexpr int NNUE_HIDDEN_MAX = 1024;
constexpr int NNUE_VERSION = 1;
enum NnueActivation : int { NNUE_CRELU = 0, NNUE_SCRELU = 1 };
// Enough entries for the deepest search path (search/values.h HEIGHT_LIMIT)
// with the root and a null move on top.
constexpr int NNUE_STACK_SIZE = 272;
// The EvalFile value that names the network compiled into the binary.
constexpr const char* NNUE_EMBEDDED_NAME = "<embedded>";

// A network as the engine computes with it; hidden == 0 is no network.
// The arrays are sized once by the loader.
struct NnueNetwork {
    int hidden = 0;
    int activation = NNUE_SCRELU;
    int qa = 0;
    int qb = 0;
    int scale = 0;
    std::vector<int16_t> feature_weights;  // [NNUE_INPUTS][hidden]
    std::vector<int16_t> feature_bias;     // [hidden]
    std::vector<int16_t> output_weights;   // [2 * hidden]: side to move's, then the other's
    int32_t output_bias = 0;
};

// The input of a man of kind index `kind` (board/cells.h KIND_INDEX: colour
// in the low bit, type above) on `square`, seen from `perspective`: own men
// first, and Black sees the board with its ranks turned.
inline constexpr int nnue_feature(int perspective, int kind, Square64 square) {
    const int colour = kind & 1;
    const int type = kind >> 1;
    return ((colour == perspective ? 0 : 1) * 6 + type) * 64 + (perspective == 0 ? square : square ^ 56);
}

// Reads a network from the bytes of a file into `network`; on any fault
// returns false with the reason and leaves `network` as it was.
bool nnue_read(NnueNetwork& network, const unsigned char* data, size_t size, std::string& reason);
// The same from a file.
bool nnue_load_file(NnueNetwork& network, const char* path, std::string& reason);
// The network compiled into the binary (nets/, built by CMake).
bool nnue_load_embedded(NnueNetwork& network, std::string& reason);
// The bytes of a network file for a network (the trainer's format); for tests
// and tools.
std::vector<unsigned char> nnue_write(const NnueNetwork& network);
// FNV-1a 64 of the bytes, the file's checksum.
uint64_t nnue_checksum(const unsigned char* data, size_t size);

// Both accumulators computed afresh from the men on the board.
void nnue_refresh(const NnueNetwork& network, const Board& board, int16_t* white, int16_t* black);
// The evaluation in centipawns for the side to move from the accumulators of
// the side to move (`us`) and of the other side, unclamped.
int nnue_output(const NnueNetwork& network, const int16_t* us, const int16_t* them);

// The two paths behind nnue_refresh, nnue_output and the stack's update:
// the wide one exists only where the compiler can build it, and runs only
// where the processor has it.
struct NnueKernels {
    // out = in + the rows of `adds` - the rows of `subs`, each `hidden` long.
    void (*update)(int16_t* out, const int16_t* in, const int16_t* const* adds, int add_count,
                   const int16_t* const* subs, int sub_count, int hidden);
    int64_t (*output_sum)(const NnueNetwork& network, const int16_t* us, const int16_t* them);
};
extern const NnueKernels NNUE_PLAIN_KERNELS;
// The AVX2 kernels; null when this build has no AVX2 path or the processor
// lacks AVX2.
const NnueKernels* nnue_avx2_kernels();
// The AVX2 path when the build has it and the processor runs it.
bool nnue_avx2_available();
// The kernels the engine uses, chosen once.
const NnueKernels& nnue_kernels();
// The output from the sum of the output layer, as nnue_output computes it.
int nnue_output_from_sum(const NnueNetwork& network, int64_t sum);

// One entry of the stack: both accumulators, and the men that the move into
// this entry's position took off and put on (kind index and square), kept
// until the entry is computed.
struct NnueMen {
    uint8_t add_count, sub_count;
    uint8_t add_kind[2], add_square[2];
    uint8_t sub_kind[2], sub_square[2];
};

struct NnueStack {
    const NnueNetwork* network = nullptr;
    const NnueKernels* kernels = nullptr;
    int top = 0;
    // Accumulators of every entry, [entry][perspective][hidden]; sized once
    // for the network by nnue_stack_reset.
    std::vector<int16_t> values;
    std::array<NnueMen, NNUE_STACK_SIZE> men{};
    std::array<uint8_t, NNUE_STACK_SIZE> computed{};
    std::array<uint64_t, NNUE_STACK_SIZE> keys{};
};

// Starts the stack at the board with freshly computed accumulators.
void nnue_stack_reset(NnueStack& stack, const NnueNetwork& network, const Board& board,
                      const NnueKernels& kernels = nnue_kernels());
// The accumulator of `perspective` in an entry; the top one is current once
// nnue_stack_update has run.
inline int16_t* nnue_stack_side(NnueStack& stack, int entry, int perspective) {
    return stack.values.data() + (static_cast<size_t>(entry) * 2 + perspective) * stack.network->hidden;
}
// Computes the top entry from the nearest computed one below it.
void nnue_stack_update(NnueStack& stack);
// The evaluation of the top entry's position for its side to move, within
// plus or minus SCORE_MATE_BOUND.
int nnue_evaluate(NnueStack& stack, const Board& board);

// After move_make(board, move, undo): a new top entry whose men are those
// the move took off and put on; computed later.
inline void nnue_push(NnueStack& stack, const Board& board, Move move, const UndoRecord& undo) {
    const int entry = ++stack.top;
    NnueMen& men = stack.men[entry];
    stack.computed[entry] = 0;
    stack.keys[entry] = board.key;
    const int colour = board.side_to_move ^ 1;
    const Cell to = SQUARE64_TO_CELL[move_to(move)];
    if (move_is_castle(move)) {
        const CastleRoute& route = board.castle_routes[castle_index_of(colour, to)];
        // Kind indices of the mover's king and rook.
        men.add_count = 2;
        men.sub_count = 2;
        men.add_kind[0] = men.sub_kind[0] = static_cast<uint8_t>(10 + colour);
        men.add_kind[1] = men.sub_kind[1] = static_cast<uint8_t>(6 + colour);
        men.add_square[0] = static_cast<uint8_t>(CELL_TO_SQUARE64[route.king_to]);
        men.add_square[1] = static_cast<uint8_t>(CELL_TO_SQUARE64[route.rook_to]);
        men.sub_square[0] = static_cast<uint8_t>(CELL_TO_SQUARE64[route.king_from]);
        men.sub_square[1] = static_cast<uint8_t>(CELL_TO_SQUARE64[route.rook_from]);
        return;
    }
    const int placed = KIND_INDEX[board.squares[to]];
    men.add_count = 1;
    men.add_kind[0] = static_cast<uint8_t>(placed);
    men.add_square[0] = static_cast<uint8_t>(move_to(move));
    men.sub_count = 1;
    men.sub_kind[0] = static_cast<uint8_t>(move_is_promotion(move) ? colour : placed);
    men.sub_square[0] = static_cast<uint8_t>(move_from(move));
    if (undo.is_capture) {
        men.sub_count = 2;
        men.sub_kind[1] = static_cast<uint8_t>(KIND_INDEX[undo.captured_piece]);
        men.sub_square[1] = static_cast<uint8_t>(CELL_TO_SQUARE64[undo.captured_cell]);
    }
}
// After null_make: a new top entry with the same men as the one below.
inline void nnue_push_null(NnueStack& stack, const Board& board) {
    const int entry = ++stack.top;
    stack.men[entry].add_count = 0;
    stack.men[entry].sub_count = 0;
    stack.computed[entry] = 0;
    stack.keys[entry] = board.key;
}
// Before or after the unmake that matches the last push.
inline void nnue_pop(NnueStack& stack) { --stack.top; }
