// libFuzzer entry for the Syzygy table reader: the first byte picks the
// table's name and kind (see TABLE_NAMES), the rest is the file. Whatever
// loads is then read at indexes spread over every sub-table, through the
// decompression and the DTZ maps; nothing may read outside the input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "syzygy/table_file.h"

namespace {

// Pawnless and pawn tables, symmetric and not, three to five pieces.
constexpr const char* TABLE_NAMES[] = {"KQvK",  "KRvK",  "KPvK",  "KBNvK",  "KRvKN",
                                       "KBvKB", "KPvKP", "KPPvK", "KRNvKR", "KRBvKR"};
constexpr int NAME_COUNT = static_cast<int>(sizeof(TABLE_NAMES) / sizeof(TABLE_NAMES[0]));
constexpr int READS_PER_SUBTABLE = 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const int selector = data[0];
    const auto material = materialFromName(TABLE_NAMES[(selector >> 1) % NAME_COUNT]);
    const TableKind kind = (selector & 1) != 0 ? TableKind::Dtz : TableKind::Wdl;
    TableFile table;
    std::string error;
    if (!material || !table.load(data + 1, size - 1, *material, kind, error)) return 0;
    const int files = table.hasPawns() ? PAWN_FILES : 1;
    for (int file = 0; file < files; ++file)
        for (int side = 0; side < table.sides(); ++side) {
            const SubTable& sub = table.subTable(side, file);
            const std::uint64_t count = sub.indexCount + 1;  // one past the end too
            for (int k = 0; k < READS_PER_SUBTABLE; ++k) {
                const std::uint64_t index = count * static_cast<std::uint64_t>(k) / (READS_PER_SUBTABLE - 1);
                const auto value = table.valueAt(sub, index);
                if (value && kind == TableKind::Dtz)
                    for (int map = 0; map < DTZ_MAPS; ++map) (void)table.mapDtz(sub, map, *value);
            }
        }
    return 0;
}
