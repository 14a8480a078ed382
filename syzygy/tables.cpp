// Finding and loading the tables: every folder of the list is read, each
// file named like a table (KRNvKR.rtbw, KRNvKR.rtbz) is mapped and its
// header checked; a file that fails is named in the message and left out.
// A material finds its tables through a fixed open-addressing index.
#include "syzygy/tables.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <system_error>

#include "syzygy/entry.h"

namespace {

constexpr const char* WDL_SUFFIX = ".rtbw";
constexpr const char* DTZ_SUFFIX = ".rtbz";

#ifdef _WIN32
constexpr const char* PATH_SEPARATORS = ";";
#else
constexpr const char* PATH_SEPARATORS = ":;";
#endif

std::vector<std::string> splitPaths(const std::string& paths) {
    std::vector<std::string> folders;
    std::size_t start = 0;
    while (start <= paths.size()) {
        const std::size_t end = std::min(paths.find_first_of(PATH_SEPARATORS, start), paths.size());
        std::string folder = paths.substr(start, end - start);
        const auto first = folder.find_first_not_of(" \t");
        const auto last = folder.find_last_not_of(" \t");
        if (first != std::string::npos) folders.push_back(folder.substr(first, last - first + 1));
        start = end + 1;
    }
    return folders;
}

std::uint64_t slotOf(std::uint64_t key, int slotCount) {
    // Fibonacci hashing spreads the packed counts over the slots.
    constexpr std::uint64_t GOLDEN = 0x9E3779B97F4A7C15ull;
    return (key * GOLDEN) >> 40 & static_cast<std::uint64_t>(slotCount - 1);
}

std::unique_ptr<TableFile> loadTable(const std::string& path, const Material& material, TableKind kind,
                                     std::vector<std::string>& problems) {
    MappedFile file;
    std::string error;
    const std::string name = std::filesystem::path(path).filename().string();
    if (!file.open(path, error)) {
        problems.push_back(name + ": " + error);
        return nullptr;
    }
    auto table = std::make_unique<TableFile>();
    if (!table->load(file.data(), file.size(), material, kind, error)) {
        problems.push_back(name + ": " + error);
        return nullptr;
    }
    table->adopt(std::move(file));
    return table;
}

}  // namespace

SyzygyTables::SyzygyTables() : slots_(std::make_unique<std::array<Slot, SLOT_COUNT>>()) {}
SyzygyTables::~SyzygyTables() = default;

void SyzygyTables::clear() {
    entries_.clear();
    slots_->fill(Slot{});
    maxPieces_ = 0;
    fileCount_ = 0;
}

int SyzygyTables::init(const std::string& paths, std::string& message) {
    clear();
    std::vector<std::string> problems;
    // Table name -> path, for each kind; the first folder naming a table wins.
    std::map<std::string, std::string> wdlPaths, dtzPaths;
    const std::vector<std::string> folders = splitPaths(paths);
    for (const std::string& folder : folders) {
        std::error_code error;
        std::filesystem::directory_iterator it(std::filesystem::u8path(folder), error);
        if (error) {
            problems.push_back("folder " + folder + ": " + error.message());
            continue;
        }
        for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
            if (error) break;
            const std::filesystem::path& path = it->path();
            const std::string suffix = path.extension().string();
            if (suffix != WDL_SUFFIX && suffix != DTZ_SUFFIX) continue;
            const std::string name = path.stem().string();
            if (!materialFromName(name)) continue;
            (suffix == WDL_SUFFIX ? wdlPaths : dtzPaths).emplace(name, path.string());
        }
        if (error) problems.push_back("folder " + folder + ": " + error.message());
    }

    std::map<std::string, std::pair<std::string, std::string>> byName;
    for (const auto& [name, path] : wdlPaths) byName[name].first = path;
    for (const auto& [name, path] : dtzPaths) byName[name].second = path;
    for (const auto& [name, found] : byName) {
        auto entry = std::make_unique<Entry>();
        entry->material = *materialFromName(name);
        if (!found.first.empty()) entry->wdl = loadTable(found.first, entry->material, TableKind::Wdl, problems);
        if (!found.second.empty()) entry->dtz = loadTable(found.second, entry->material, TableKind::Dtz, problems);
        if (!entry->wdl && !entry->dtz) continue;
        // Both colourings of the material lead to the entry: both slots are
        // found free before either is taken.
        const Material& material = entry->material;
        const int colourings = material == material.mirrored() ? 1 : 2;
        std::array<std::uint64_t, 2> keys{}, places{};
        const char* refusal = entries_.size() * 2 + 2 >= SLOT_COUNT ? "too many tables" : nullptr;
        for (int i = 0; i < colourings && refusal == nullptr; ++i) {
            keys[i] = materialKey(i == 1 ? material.mirrored() : material);
            std::uint64_t slot = slotOf(keys[i], SLOT_COUNT);
            while ((*slots_)[slot].entry >= 0 && (*slots_)[slot].key != keys[i]) slot = (slot + 1) % SLOT_COUNT;
            if ((*slots_)[slot].entry >= 0) refusal = "the same material as another table";
            places[i] = slot;
        }
        if (refusal != nullptr) {
            problems.push_back(name + ": " + refusal);
            continue;
        }
        for (int i = 0; i < colourings; ++i)
            (*slots_)[places[i]] = Slot{keys[i], static_cast<std::int32_t>(entries_.size()), i == 1};
        fileCount_ += (entry->wdl != nullptr) + (entry->dtz != nullptr);
        if (entry->wdl) maxPieces_ = std::max(maxPieces_, material.pieceCount());
        entries_.push_back(std::move(entry));
    }

    // With no table loaded, one line says why; else the count, and a line
    // for each folder or file left out.
    if (fileCount_ == 0) {
        message = "Syzygy: no tables found in \"" + paths + "\"";
        for (std::size_t i = 0; i < problems.size(); ++i)
            message += (i == 0 ? " (left out " : "; left out ") + problems[i];
        if (!problems.empty()) message += ")";
        return 0;
    }
    message = "Syzygy: " + std::to_string(fileCount_) + " table files loaded, WDL for up to " +
              std::to_string(maxPieces_) + " pieces";
    for (const std::string& problem : problems) message += "\nSyzygy: left out " + problem;
    return fileCount_;
}

const SyzygyTables::Entry* SyzygyTables::find(const Board& board, bool& mirrored) const {
    const std::uint64_t key = materialKey(materialOf(board));
    for (std::uint64_t slot = slotOf(key, SLOT_COUNT);; slot = (slot + 1) % SLOT_COUNT) {
        const Slot& s = (*slots_)[slot];
        if (s.entry < 0) return nullptr;
        if (s.key == key) {
            mirrored = s.mirrored;
            return entries_[static_cast<std::size_t>(s.entry)].get();
        }
    }
}
