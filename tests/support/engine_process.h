// Runs the built kestrove program in a fresh working directory of its own,
// with the files a case needs (configuration, book, batch files), either on
// a whole script of input lines, line by line in conversation, or with
// arguments.
#pragma once

#include <sys/types.h>
#include <map>
#include <string>
#include <vector>

using FileSet = std::map<std::string, std::string>;

// A configuration with a small table, so that start-up is quick and no
// "not found" line appears.
extern const FileSet DEFAULT_FILES;

struct ScriptRun {
    std::vector<std::string> lines;  // the whole output, split at line feeds
    int exitStatus = -1;
};

// A temporary folder holding the files; removed by the destructor.
class WorkDir {
public:
    explicit WorkDir(const FileSet& files);
    ~WorkDir();
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Feeds the lines to standard input and collects standard output. A last
// line without a line feed (a prompt) is kept as a line of its own. With a
// deadline, a program still running after that many seconds is killed (its
// exit status is then not 0).
ScriptRun runScript(const std::vector<std::string>& input, const FileSet& files = DEFAULT_FILES,
                    int deadlineSeconds = 0);

// A run of the program with arguments: what it printed and its exit status.
struct ProgramRun {
    std::vector<std::string> output;  // standard output, split at line feeds
    std::vector<std::string> errors;  // standard error, the same
    int exitStatus = -1;
};

// Runs the program with these arguments (each one word, passed as is) and
// empty standard input.
ProgramRun runProgram(const std::vector<std::string>& arguments, const FileSet& files = DEFAULT_FILES);

// The output after `xboard` was answered: the script is run with "xboard"
// prepended, and everything up to the console prompt that the empty answer
// line ends is dropped.
std::vector<std::string> runXboardScript(const std::vector<std::string>& input, const FileSet& files = DEFAULT_FILES);

// A conversation: lines are sent one at a time and answers read as they come.
class EngineProcess {
public:
    explicit EngineProcess(const FileSet& files = DEFAULT_FILES);
    ~EngineProcess();
    EngineProcess(const EngineProcess&) = delete;
    EngineProcess& operator=(const EngineProcess&) = delete;

    void send(const std::string& line);
    // Writes `bytes` as they are, in one write: several lines at once, or a
    // line's first part.
    void sendBytes(const std::string& bytes);
    // The next output line; false at the end of output.
    bool readLine(std::string& line);
    // The same, but false also when no line came within `milliseconds`.
    bool readLine(std::string& line, int milliseconds);
    // Reads until a line equal to `wanted`; false when output ends first.
    bool readUntil(const std::string& wanted);
    void interrupt();  // sends SIGINT
    // True when the program ended within `milliseconds` with its input still
    // open; its exit status in `status`.
    bool exitsWithin(int milliseconds, int& status);
    // Closes standard input and waits; the exit status.
    int finish();

private:
    WorkDir dir_;
    pid_t pid_ = -1;
    int toEngine_ = -1;
    int fromEngine_ = -1;
    std::string pending_;
};

// The answers to a UCI script run to its end: `uci`, then `input`; the lines
// after `uciok`, or "(no uciok)".
std::vector<std::string> runUci(const std::vector<std::string>& input, const FileSet& files = DEFAULT_FILES);

// The answers to a UCI conversation that ends with a search: `uci`, then
// `input`, its input kept open until the `bestmove` (the end of input would
// end the search at once); the lines after `uciok` up to and with the
// `bestmove`, or "(no uciok)".
std::vector<std::string> runUciSearch(const std::vector<std::string>& input, const FileSet& files = DEFAULT_FILES);

// The blank-separated words of a line.
std::vector<std::string> wordsOf(const std::string& line);
// The word after `key` in `line`; empty when there is none.
std::string wordAfter(const std::string& line, const std::string& key);
