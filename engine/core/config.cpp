/*
 * Turns key=value lines into the fields of a Configuration, which the caller passes in already
 * filled with its defaults. readConfigFile opens the file and hands it to readConfigLines, which
 * reads one line at a time into the caller's buffer and passes it to applyLine. That splits the
 * line and picks the setter by key. Setters that check their value write the field only once it is
 * accepted or clamped, so a refused value leaves what stood there, whether default or set by an
 * earlier line. Refusals and clamps are told to the user and do not stop the reading.
 */
#include "engine/core/config.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/numbers.h"
#include "search/limits.h"
#include "search/strength.h"

namespace {

// A size out of range is refused, not clamped: 70000 leaves the old size standing, and the message
// names it.
void applyHashSize(const char* value, Configuration& config, const char* fileName, UserMessages& messages) {
    const std::int64_t size = readNumber(value);
    if (size < 0 || size > MAX_HASH_SIZE_MB) {
        const std::string message = std::string("config file \"") + fileName + "\": mainHashSizeMB=" + value +
                                    " is not 0 to " + std::to_string(MAX_HASH_SIZE_MB) + ", kept " +
                                    std::to_string(config.mainHashSizeMB);
        messages.tellUser(message.c_str());
        return;
    }
    // The range check must come before this cast: the field has 16 bits, so 65536 would wrap to 0.
    config.mainHashSizeMB = static_cast<std::uint16_t>(size);
}

// Only digits count, so "elo=1500x" or "elo=-3" is not quietly read as a
// rating; a rating outside the calibrated range is clamped.
void applyElo(const char* value, Configuration& config, const char* fileName, UserMessages& messages) {
    const std::string prefix = std::string("config file \"") + fileName + "\": elo=" + value;
    std::int64_t elo = 0;
    if (!readWholeNumber(value, elo)) {
        messages.tellUser((prefix + " is not a rating (0 for full strength, or " + std::to_string(MIN_LEVEL_ELO) +
                           " to " + std::to_string(MAX_LEVEL_ELO) + "), ignored")
                              .c_str());
        return;
    }
    // Tested before the clamp, because 0 is the setting for full strength and not a rating to be
    // moved into the calibrated range.
    if (elo == FULL_STRENGTH_ELO_SETTING) {
        config.elo = FULL_STRENGTH_ELO_SETTING;
        return;
    }
    const int clamped = clampToLevelRange(elo);
    if (clamped != elo) {
        messages.tellUser((prefix + " is outside " + std::to_string(MIN_LEVEL_ELO) + " to " +
                           std::to_string(MAX_LEVEL_ELO) + ", playing at " + std::to_string(clamped))
                              .c_str());
    }
    config.elo = clamped;
}

// A whole number in [low, high] for an int setting; anything else is refused
// and the value kept.
void applyWholeNumber(const char* key, const char* value, int low, int high, int& setting, const char* fileName,
                      UserMessages& messages) {
    std::int64_t number = 0;
    // The bounds are looked at only when the text was read as a number. As both are ints, the cast
    // below loses nothing.
    if (!readWholeNumber(value, number) || number < low || number > high) {
        messages.tellUser((std::string("config file \"") + fileName + "\": " + key + "=" + value + " is not " +
                           std::to_string(low) + " to " + std::to_string(high) + ", kept " + std::to_string(setting))
                              .c_str());
        return;
    }
    setting = static_cast<int>(number);
}

// "true" or "false" (as UCI's check options), or the file's own "on"/"off".
void applySwitch(const char* key, const char* value, bool& setting, const char* fileName, UserMessages& messages) {
    // The comparison is exact, so "True" or "ON" matches neither list and ends in the message
    // below with the setting kept.
    for (const char* yes : {"true", "on", "yes"}) {
        if (std::strcmp(value, yes) == 0) {
            setting = true;
            return;
        }
    }
    for (const char* no : {"false", "off", "no"}) {
        if (std::strcmp(value, no) == 0) {
            setting = false;
            return;
        }
    }
    messages.tellUser((std::string("config file \"") + fileName + "\": " + key + "=" + value +
                       " is not true or false, kept " + (setting ? "true" : "false"))
                          .c_str());
}

// Refuses like applyWholeNumber, but stands apart because this setting is a 64-bit field, which an
// int reference cannot bind to.
void applyTablebaseCache(const char* value, Configuration& config, const char* fileName, UserMessages& messages) {
    std::int64_t size = 0;
    if (!readWholeNumber(value, size) || size < MIN_TABLEBASE_CACHE_MB || size > MAX_TABLEBASE_CACHE_MB) {
        messages.tellUser((std::string("config file \"") + fileName + "\": gaviotaTbCache=" + value + " is not " +
                           std::to_string(MIN_TABLEBASE_CACHE_MB) + " to " + std::to_string(MAX_TABLEBASE_CACHE_MB) +
                           ", kept " + std::to_string(config.tablebaseCacheMB))
                              .c_str());
        return;
    }
    config.tablebaseCacheMB = size;
}

// A count outside 1 to MAX_SEARCH_THREADS is clamped; one that is no whole
// number is refused.
void applyThreads(const char* value, Configuration& config, const char* fileName, UserMessages& messages) {
    const std::string prefix = std::string("config file \"") + fileName + "\": threads=" + value;
    const std::string range = std::to_string(DEFAULT_THREADS) + " to " + std::to_string(MAX_SEARCH_THREADS);
    std::int64_t threads = 0;
    if (!readWholeNumber(value, threads)) {
        messages.tellUser(
            (prefix + " is not a number of threads (" + range + "), kept " + std::to_string(config.threads)).c_str());
        return;
    }
    // The default of 1 doubles as the lower bound, so "threads=0" gives 1 with a message. Clamping
    // is done in 64 bits, before the narrowing to int, so a huge number ends at the maximum
    // instead of wrapping.
    const int clamped = static_cast<int>(std::clamp<std::int64_t>(threads, DEFAULT_THREADS, MAX_SEARCH_THREADS));
    if (clamped != threads)
        messages.tellUser((prefix + " is outside " + range + ", using " + std::to_string(clamped)).c_str());
    config.threads = clamped;
}

// Cuts the line in place: the "=" becomes the end of the key, and key and value then point into
// the caller's buffer. Nothing is trimmed here, so "elo =1500" has the key "elo " with its space
// and matches no setting.
void applyLine(char* line, Configuration& config, const char* fileName, UserMessages& messages) {
    // The first "=" splits the line, so a value may hold more of them: "bookFile=a=b.bin" names
    // the file "a=b.bin".
    char* equals = std::strchr(line, '=');
    if (equals == nullptr) return;
    *equals = '\0';
    const char* key = line;
    const char* value = equals + 1;
    if (std::strcmp(key, "mainHashSizeMB") == 0) {
        applyHashSize(value, config, fileName, messages);
    } else if (std::strcmp(key, "resign") == 0) {
        // Unlike applySwitch this has no refusal: every other value, "true" included, turns
        // resigning off without a message.
        config.resignEnabled = std::strcmp(value, "on") == 0 || std::strcmp(value, "yes") == 0;
    } else if (std::strcmp(key, "elo") == 0) {
        applyElo(value, config, fileName, messages);
    } else if (std::strcmp(key, "bookFile") == 0) {
        // The assignment copies the text into the configuration's own string, which is needed
        // because the next line read overwrites the buffer. The path settings below rely on the
        // same copy.
        config.bookFile = value;
    } else if (std::strcmp(key, "gaviotaTbPath") == 0) {
        config.tablebasePath = value;
    } else if (std::strcmp(key, "gaviotaTbCache") == 0) {
        applyTablebaseCache(value, config, fileName, messages);
    } else if (std::strcmp(key, "threads") == 0) {
        applyThreads(value, config, fileName, messages);
    } else if (std::strcmp(key, "syzygyPath") == 0) {
        config.syzygyPath = value;
    } else if (std::strcmp(key, "syzygyProbeDepth") == 0) {
        applyWholeNumber(key, value, MIN_SYZYGY_PROBE_DEPTH, MAX_SYZYGY_PROBE_DEPTH, config.syzygyProbeDepth, fileName,
                         messages);
    } else if (std::strcmp(key, "syzygy50MoveRule") == 0) {
        applySwitch(key, value, config.syzygyFiftyMoveRule, fileName, messages);
    } else if (std::strcmp(key, "syzygyProbeLimit") == 0) {
        applyWholeNumber(key, value, MIN_SYZYGY_PROBE_LIMIT, MAX_SYZYGY_PROBE_LIMIT, config.syzygyProbeLimit, fileName,
                         messages);
    }
}

}  // namespace

void readConfigLines(std::FILE* file, TextLine& buffer, Configuration& config, const char* fileName,
                     UserMessages& messages) {
    bool tooLong = false;
    int lineNumber = 0;
    while (char* line = readWholeFileLine(buffer, file, tooLong)) {
        // Counted before the length test, so overlong and ignored lines count too and the number
        // in the message matches the line in the file.
        ++lineNumber;
        // An overlong line is dropped whole, so a path or number cut short by the buffer is not
        // taken for a setting.
        if (!tooLong) {
            applyLine(line, config, fileName, messages);
            continue;
        }
        const std::string message = std::string("config file \"") + fileName + "\": line " +
                                    std::to_string(lineNumber) + " is longer than " +
                                    std::to_string(TEXT_LINE_SIZE - 1) + " characters, ignored";
        messages.tellUser(message.c_str());
    }
}

void readConfigFile(TextLine& buffer, Configuration& config, const char* path, UserMessages& messages) {
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr) {
        const std::string message = std::string("config file \"") + path + "\" not found";
        messages.tellUser(message.c_str());
        return;
    }
    readConfigLines(file, buffer, config, path, messages);
    std::fclose(file);
}
