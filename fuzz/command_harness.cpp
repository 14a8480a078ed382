#include "fuzz/command_harness.h"

#include <strings.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/core/config.h"
#include "engine/core/lineio.h"
#include "engine/core/numbers.h"
#include "engine/play.h"
#include "engine/uci/uci.h"
#include "engine/winboard/tokenizer.h"

namespace {

constexpr const char* SCRIPT_FILE_NAME = "script.txt";

// The files of the harness folder. The batch files cover nesting: one runs
// itself twice per pass (a naive nesting limit alone lets that grow as 2^n),
// two run each other, and one is not text at all.
struct HarnessFile {
    const char* name;
    const char* text;
    std::size_t size;  // 0: up to the NUL
};
constexpr char JUNK[] = "\x00\xff\xfe{}\x01\r\r\n\x7f perft\x00 9\n\x80\x81";
constexpr HarnessFile HARNESS_FILES[] = {
    {"kestrove.ini", "mainHashSizeMB=1\nresign=on\n", 0},
    {"kestrove_openings.txt",
     "# a small book: marked moves, a transposition and a promotion-free line\n"
     "e2e4 e7e5 g1f3 b8c6 f1b5 a7a6\n"
     "e2e4 c7c5-g1f3 d7d6 d2d4\n"
     "d2d4 d7d5 c2c4 e7e6 b1c3\n"
     "c2c4 e7e5 b1c3 g8f6 g1f3\n"
     "\n"
     "g1f3 d7d5 d2d4 zz9z\n",
     0},
    {"force_moves", "force\ne2e4\ne7e5\nundo\nremove\n", 0},
    {"self", "ping 1\nbatch self\nbatch self\n", 0},
    {"ping_a", "batch pong_b\nping 2\n", 0},
    {"pong_b", "batch ping_a\n", 0},
    {"junk", JUNK, sizeof JUNK - 1},
};

std::string& harnessFolder() {
    static std::string folder;
    return folder;
}

void removeHarnessFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(harnessFolder(), ignored);
}

void writeHarnessFiles() {
    for (const HarnessFile& file : HARNESS_FILES) {
        std::ofstream out(file.name, std::ios::binary);
        out.write(file.text, static_cast<std::streamsize>(file.size != 0 ? file.size : std::strlen(file.text)));
    }
}

// What one input line becomes: itself, a capped version, or nothing.
struct ScriptLine {
    enum class Kind { Keep, Drop, Replace } kind = Kind::Keep;
    bool isNew = false;
    std::string replacement;  // for Kind::Replace
};

const std::string& depthCapLine() {
    static const std::string line = "sd " + std::to_string(HARNESS_MAX_DEPTH);
    return line;
}

// The limits of a UCI `go`, each followed by its value, and their caps.
struct GoCap {
    const char* keyword;
    std::int64_t cap;
};
constexpr GoCap UCI_GO_CAPS[] = {
    {"depth", HARNESS_MAX_DEPTH},           {"perft", HARNESS_MAX_PERFT},        {"nodes", HARNESS_MAX_NODES},
    {"movetime", HARNESS_MAX_MILLISECONDS}, {"wtime", HARNESS_MAX_MILLISECONDS}, {"btime", HARNESS_MAX_MILLISECONDS},
    {"winc", HARNESS_MAX_MILLISECONDS},     {"binc", HARNESS_MAX_MILLISECONDS},  {"mate", HARNESS_MAX_DEPTH},
};

const GoCap* findGoCap(const char* word) {
    for (const GoCap& entry : UCI_GO_CAPS) {
        if (std::strcmp(word, entry.keyword) == 0) return &entry;
    }
    return nullptr;
}

// The words after a UCI `go`, rebuilt with every limit above its cap lowered
// to it; false when none was. As the UCI front end reads them, a keyword
// takes the next word as its value only when it starts like a number.
bool capUciGo(WordCursor& words, std::string& capped) {
    capped = "go";
    bool changed = false;
    while (const char* word = words.next()) {
        capped += ' ';
        capped += word;
        const GoCap* limit = findGoCap(word);
        if (limit == nullptr) continue;
        if (!startsLikeNumber(words.peek())) continue;  // the next word is read as a word of its own
        const char* value = words.next();
        std::int64_t number = 0;
        capped += ' ';
        if (readWholeNumber(value, number) && number > limit->cap) {
            capped += std::to_string(limit->cap);
            changed = true;
        } else {
            capped += value;
        }
    }
    return changed;
}

// The words after a UCI `setoption`: when they set a Hash the front end
// would take, above the cap, the capped line (a table of gigabytes would trip
// the fuzzer's memory limit). As the front end reads them, the name is the
// words up to "value", the value the words after it.
bool capUciHash(WordCursor& words, std::string& capped) {
    const char* keyword = words.next();
    if (keyword == nullptr || strcasecmp(keyword, "name") != 0) return false;
    std::string name;
    const char* value = nullptr;
    while (const char* word = words.next()) {
        if (strcasecmp(word, "value") == 0) {
            value = words.next();
            break;
        }
        name += name.empty() ? "" : " ";
        name += word;
    }
    // The front end refuses a value that does not start with a digit.
    if (value == nullptr || strcasecmp(name.c_str(), "Hash") != 0 ||
        std::isdigit(static_cast<unsigned char>(value[0])) == 0) {
        return false;
    }
    const std::int64_t size = readNumber(value);
    if (size <= HARNESS_MAX_HASH_MB || size > MAX_HASH_SIZE_MB) return false;
    capped = "setoption name Hash value " + std::to_string(HARNESS_MAX_HASH_MB);
    return true;
}

// The line as the UCI front end splits it (blanks and tabs).
bool capUciLine(const char* line, std::string& capped) {
    TextLine copy{};
    std::strncpy(copy.data(), line, copy.size() - 1);
    WordCursor words(copy.data());
    const char* command = words.next();
    if (command == nullptr) return false;
    if (std::strcmp(command, "go") == 0) return capUciGo(words, capped);
    if (std::strcmp(command, "setoption") == 0) return capUciHash(words, capped);
    return false;
}

// The line as the WinBoard front end splits it.
bool capWinBoardLine(const char* line, std::string& capped, bool& isNew) {
    TextLine copy{};
    std::strncpy(copy.data(), line, copy.size() - 1);
    const TokenList tokens = tokenize(copy.data());
    if (tokens.count == 0) return false;
    const char* command = tokens.command();
    isNew = std::strcmp(command, "new") == 0;
    if (tokens.count < 2) return false;
    const std::int64_t value = readNumber(tokens.tokens[1]);
    if (std::strcmp(command, "sd") == 0 && cutTo16Bits(value) > HARNESS_MAX_DEPTH) {
        capped = depthCapLine();
        return true;
    }
    if (std::strcmp(command, "perft") == 0 && value > HARNESS_MAX_PERFT) {
        capped = "perft " + std::to_string(HARNESS_MAX_PERFT);
        return true;
    }
    return false;
}

ScriptLine classify(const char* line) {
    ScriptLine result;
    if (std::strchr(line, '/') != nullptr) {
        result.kind = ScriptLine::Kind::Drop;
    } else if (capUciLine(line, result.replacement) || capWinBoardLine(line, result.replacement, result.isNew)) {
        result.kind = ScriptLine::Kind::Replace;
    }
    return result;
}

// The engine reads the script back with the same reader, which drops one CR
// before the line feed; a line that itself ends in CR ("new\r" from
// "new\r \r\n") gets a second one, so the engine sees exactly the line that
// was classified and a "new\r" cannot pass for "new" and lift the depth cap.
void appendLine(std::string& script, const std::string& line) {
    script += line;
    if (!line.empty() && line.back() == '\r') script += '\r';
    script += '\n';
}

}  // namespace

void prepareHarnessFolder() {
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    harnessFolder() = (std::filesystem::temp_directory_path() / "kestrove-fuzz-XXXXXX").string();
    if (mkdtemp(harnessFolder().data()) == nullptr || chdir(harnessFolder().c_str()) != 0) {
        std::perror("kestrove harness: temporary folder");
        std::abort();
    }
    std::atexit(removeHarnessFolder);
    writeHarnessFiles();
    // The engine talks a lot; only crashes and the fuzzer's report matter.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::abort();
}

std::string harnessScript(const std::uint8_t* data, std::size_t size) {
    std::string script = depthCapLine() + "\n";
    if (size == 0) return script;
    // The engine's own reader splits the bytes, so the harness sees exactly
    // the lines the engine will (pieces of long lines, CR LF, NULs).
    std::FILE* in = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (in == nullptr) return script;
    TextLine buffer{};
    int lines = 0;
    while (char* line = readConsoleLine(buffer, in)) {
        if (++lines > HARNESS_MAX_LINES) break;
        const ScriptLine kind = classify(line);
        switch (kind.kind) {
            case ScriptLine::Kind::Keep: appendLine(script, line); break;
            case ScriptLine::Kind::Drop: break;
            case ScriptLine::Kind::Replace: appendLine(script, kind.replacement); break;
        }
        if (kind.isNew) appendLine(script, depthCapLine());
    }
    std::fclose(in);
    return script;
}

void runHarnessInput(const std::uint8_t* data, std::size_t size) {
    prepareHarnessFolder();
    const std::string script = harnessScript(data, size);
    {
        std::ofstream out(SCRIPT_FILE_NAME, std::ios::binary | std::ios::trunc);
        out << script;
    }
    if (std::freopen(SCRIPT_FILE_NAME, "r", stdin) == nullptr) std::abort();
    playOnStandardInput();
}
