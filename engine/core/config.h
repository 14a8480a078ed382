// The configuration file "kestrove.ini": key=value lines read once at
// start-up. Keys are exact and case-sensitive; there is no comment syntax, so
// a line without "=" or with an unknown key is ignored.
//   mainHashSizeMB  transposition table size in megabytes, 0 to 65535 (64); 0 counts as 1
//   resign          "on" or "yes" lets the engine resign; anything else not (on)
//   elo             a playing strength for people (search/strength.h); 0 or
//                   absent is full strength, other values are clamped to the
//                   calibrated range with a message
//   bookFile        a Polyglot opening book (.bin) used in place of the text
//                   book; empty or absent: the text book
//   gaviotaTbPath   folders of Gaviota tablebases, separated by ";"; empty
//                   or absent: none
//   gaviotaTbCache  the tablebases' cache in megabytes (search/tablebases.h)
//   syzygyPath      folders of Syzygy tablebases, separated by ":" or ";"
//                   (";" only on Windows); empty or absent: none
//   syzygyProbeDepth  the depth left from which the search asks the tables
//                   below the root, 1 to 100 (1)
//   syzygy50MoveRule  "true" (the default) scores wins the fifty-move rule
//                   draws as draws, "false" as wins
//   syzygyProbeLimit  the most pieces of a position the tables are asked
//                   about, 0 (off) to 7 (7)   (search/syzygy_probing.h)
//   threads         search threads, 1 to 256 (1); other values are clamped
//                   with a message
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/core/lineio.h"
#include "engine/core/messages.h"
#include "search/syzygy_probing.h"
#include "search/tablebases.h"

inline constexpr char CONFIG_FILE_NAME[] = "kestrove.ini";
inline constexpr std::uint16_t DEFAULT_HASH_SIZE_MB = 64;
// The size is kept in 16 bits; a value that does not fit is refused with a
// message. Sizes the machine cannot allocate are halved by the table itself.
inline constexpr std::int64_t MAX_HASH_SIZE_MB = 65535;
// The elo key's value for full strength.
inline constexpr int FULL_STRENGTH_ELO_SETTING = 0;

// The search threads of the plain search.
inline constexpr int DEFAULT_THREADS = 1;

struct Configuration {
    std::uint16_t mainHashSizeMB = DEFAULT_HASH_SIZE_MB;
    bool resignEnabled = true;
    int elo = FULL_STRENGTH_ELO_SETTING;
    std::string bookFile;
    std::string tablebasePath;
    std::int64_t tablebaseCacheMB = DEFAULT_TABLEBASE_CACHE_MB;
    int threads = DEFAULT_THREADS;
    std::string syzygyPath;
    int syzygyProbeDepth = DEFAULT_SYZYGY_PROBE_DEPTH;
    bool syzygyFiftyMoveRule = true;
    int syzygyProbeLimit = DEFAULT_SYZYGY_PROBE_LIMIT;
};

// Applies every line of an open file; a key given twice takes its last value.
// Messages name the file as fileName and go to `messages`.
void readConfigLines(std::FILE* file, TextLine& buffer, Configuration& config, const char* fileName,
                     UserMessages& messages);

// Opens the configuration at path (its plain name in the working directory,
// or where engine/core/data_files.h found it) and applies it; a missing file
// is told to `messages` and the values stay.
void readConfigFile(TextLine& buffer, Configuration& config, const char* path, UserMessages& messages);
