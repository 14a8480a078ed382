/*
 * Runs the engine binary as a child process inside a temporary folder and hands its output back as
 * lines. The one-shot runs send output to files in that folder and read them once the child has
 * ended, so their folder object must live until the reading is done. The conversation class holds
 * two pipes to a live child instead and buffers output bytes until a line is complete. Its pid and
 * descriptors turn to -1 once waited for or closed, and later calls rely on those marks. The
 * protocol helpers on top trim the greeting from the answers.
 */
#include "support/engine_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "engine/core/data_files.h"

const FileSet DEFAULT_FILES = {{"kestrove.ini", "mainHashSizeMB=1\nresign=on\n"}};

namespace {

// Text that ends in a line feed gives no extra empty line: "a\nb" and "a\nb\n" both give a and b,
// "\n" gives one empty line, and empty text gives none.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// A file that cannot be opened reads as an empty string, so a run that produced no output file
// ends up with no lines rather than an exception.
std::string readWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary);
    out << contents;
}

}  // namespace

WorkDir::WorkDir(const FileSet& files) {
    char pattern[] = "/tmp/kestrove-engine-test-XXXXXX";
    // mkdtemp() overwrites the X's in place, which is why the pattern is a local array and not a
    // pointer to a literal.
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("no temporary folder");
    path_ = pattern;
    for (const auto& [name, contents] : files) writeFile(path_ + "/" + name, contents);
}

WorkDir::~WorkDir() {
    // With the error code passed in, a failed removal is reported there instead of thrown out of a
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

ScriptRun runScript(const std::vector<std::string>& input, const FileSet& files, int deadlineSeconds) {
    WorkDir dir(files);
    std::string script;
    for (const std::string& line : input) script += line + "\n";
    writeFile(dir.path() + "/input.txt", script);
    // Zero or a negative deadline adds no prefix, and the run may then take as long as it likes.
    const std::string deadline = deadlineSeconds > 0 ? "timeout -s KILL " + std::to_string(deadlineSeconds) + " " : "";
    // The engine sees its test folder alone, not an installation on the machine.
    const std::string command = "cd '" + dir.path() + "' && " + DATA_FOLDER_VARIABLE + "= " + deadline +
                                "'" KESTROVE_BINARY "' < input.txt > output.txt";
    // The cd comes first, so input.txt and output.txt resolve inside the work folder, and a failed
    // cd starts nothing. The empty assignment applies to this one command and leaves the test's
    // own environment alone.
    const int status = std::system(command.c_str());
    ScriptRun run;
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.lines = splitLines(readWholeFile(dir.path() + "/output.txt"));
    return run;
}

ProgramRun runProgram(const std::vector<std::string>& arguments, const FileSet& files) {
    WorkDir dir(files);
    const std::string outputPath = dir.path() + "/output.txt";
    const std::string errorPath = dir.path() + "/errors.txt";
    std::vector<char*> argv{const_cast<char*>(KESTROVE_BINARY)};
    // The pointers borrow the caller's strings, which outlive the call. The array is complete
    // before the fork, and execv() needs the null pointer that closes it.
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int input = open("/dev/null", O_RDONLY);
        const int output = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int errors = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The child leaves by _exit() so that it runs no destructors: its copy of dir would
        // otherwise delete the folder the parent still reads.
        if (input < 0 || output < 0 || errors < 0 || chdir(dir.path().c_str()) != 0) _exit(127);
        dup2(input, STDIN_FILENO);
        dup2(output, STDOUT_FILENO);
        dup2(errors, STDERR_FILENO);
        setenv(DATA_FOLDER_VARIABLE, "", 1);
        execv(KESTROVE_BINARY, argv.data());
        _exit(127);
    }
    int status = 0;
    // The output files are read after this wait, when the child can write nothing more.
    waitpid(pid, &status, 0);
    ProgramRun run;
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.output = splitLines(readWholeFile(outputPath));
    run.errors = splitLines(readWholeFile(errorPath));
    return run;
}

std::vector<std::string> runXboardScript(const std::vector<std::string>& input, const FileSet& files) {
    std::vector<std::string> script = {"xboard"};
    script.insert(script.end(), input.begin(), input.end());
    const ScriptRun run = runScript(script, files);
    for (std::size_t i = 0; i < run.lines.size(); ++i) {
        // The first prompt line is the cut, and later prompts stay in the result. Without such a
        // line the whole output is returned, so a failed start remains visible to the test.
        if (run.lines[i] == "Your move: ") return {run.lines.begin() + static_cast<long>(i) + 1, run.lines.end()};
    }
    return run.lines;
}

EngineProcess::EngineProcess(const FileSet& files) : dir_(files) {
    int input[2];
    int output[2];
    if (pipe(input) != 0 || pipe(output) != 0) throw std::runtime_error("no pipe");
    pid_ = fork();
    if (pid_ == 0) {
        dup2(input[0], STDIN_FILENO);
        dup2(output[1], STDOUT_FILENO);
        // Once the ends are copied to 0 and 1 the originals go. If the child kept its copy of
        // input[1], it would hold its own standard input open and never see the end of it.
        close(input[0]);
        close(input[1]);
        close(output[0]);
        close(output[1]);
        if (chdir(dir_.path().c_str()) != 0) _exit(127);
        setenv(DATA_FOLDER_VARIABLE, "", 1);
        execl(KESTROVE_BINARY, KESTROVE_BINARY, static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent drops the child's ends. With output[1] still open here, read() would never report
    // the end of output.
    close(input[0]);
    close(output[1]);
    toEngine_ = input[1];
    fromEngine_ = output[0];
}

EngineProcess::~EngineProcess() {
    // finish() has already run, or exitsWithin() returned true, when pid_ is -1, and a second wait
    // is skipped.
    if (pid_ > 0) finish();
    if (toEngine_ >= 0) close(toEngine_);
    if (fromEngine_ >= 0) close(fromEngine_);
}

void EngineProcess::send(const std::string& line) { sendBytes(line + "\n"); }

void EngineProcess::sendBytes(const std::string& text) {
    // A program that has ended reads nothing more (and the write would raise SIGPIPE).
    if (pid_ < 0) return;
    std::size_t written = 0;
    // A pipe may take part of the text, and the loop then goes on from the first unwritten byte.
    // An error gives up silently.
    while (written < text.size()) {
        const ssize_t n = write(toEngine_, text.data() + written, text.size() - written);
        if (n <= 0) return;
        written += static_cast<std::size_t>(n);
    }
}

bool EngineProcess::readLine(std::string& line) {
    for (;;) {
        // One read can bring several lines or a piece of one. After "id\nuci" the caller gets
        // "id", and "uci" waits in pending_ until the rest and its line feed arrive.
        const std::size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return true;
        }
        char buffer[4096];
        const ssize_t n = read(fromEngine_, buffer, sizeof buffer);
        // A last piece without a line feed stays in pending_ and is not delivered.
        if (n <= 0) return false;
        pending_.append(buffer, static_cast<std::size_t>(n));
    }
}

bool EngineProcess::readLine(std::string& line, int milliseconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (pending_.find('\n') == std::string::npos) {
        // The time left is worked out anew on each pass, so output that trickles in without a line
        // feed cannot stretch the total wait.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd ready{fromEngine_, POLLIN, 0};
        if (left <= 0 || poll(&ready, 1, static_cast<int>(left)) <= 0) return false;
        char buffer[4096];
        const ssize_t n = read(fromEngine_, buffer, sizeof buffer);
        if (n <= 0) return false;
        pending_.append(buffer, static_cast<std::size_t>(n));
    }
    // A whole line is buffered by now, so this call returns without reading.
    return readLine(line);
}

bool EngineProcess::readUntil(const std::string& wanted) {
    std::string line;
    while (readLine(line)) {
        if (line == wanted) return true;
    }
    return false;
}

// Call it before finish() or a true exitsWithin() has set pid_ to -1.
void EngineProcess::interrupt() { kill(pid_, SIGINT); }

bool EngineProcess::exitsWithin(int milliseconds, int& status) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // Drained as it comes, so that the program never blocks on a full pipe.
    std::string ignored;
    while (std::chrono::steady_clock::now() < deadline) {
        int raw = 0;
        // WNOHANG returns 0 while the program runs. Once it is reaped, pid_ becomes -1 so that
        // nothing waits for it or writes to it again.
        if (waitpid(pid_, &raw, WNOHANG) == pid_) {
            pid_ = -1;
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            return true;
        }
        readLine(ignored, 10);
    }
    return false;
}

int EngineProcess::finish() {
    if (toEngine_ >= 0) {
        close(toEngine_);
        toEngine_ = -1;
    }
    // Drain what is left, so that the program never blocks on a full pipe.
    std::string ignored;
    // The order matters: closing the input lets the program see its end, draining lasts until its
    // output closes, and only then is the wait sure not to hold up a writer.
    while (readLine(ignored)) {}
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> runUci(const std::vector<std::string>& input, const FileSet& files) {
    std::vector<std::string> script = {"uci"};
    script.insert(script.end(), input.begin(), input.end());
    const ScriptRun run = runScript(script, files);
    const auto ok = std::find(run.lines.begin(), run.lines.end(), "uciok");
    if (ok == run.lines.end()) return {"(no uciok)"};
    return {ok + 1, run.lines.end()};
}

std::vector<std::string> runUciSearch(const std::vector<std::string>& input, const FileSet& files) {
    EngineProcess engine(files);
    engine.send("uci");
    if (!engine.readUntil("uciok")) return {"(no uciok)"};
    for (const std::string& line : input) engine.send(line);
    std::vector<std::string> out;
    std::string line;
    while (engine.readLine(line)) {
        out.push_back(line);
        // rfind() from position 0 matches at the start of the line alone. If output ends without a
        // bestmove, the lines so far are returned.
        if (line.rfind("bestmove ", 0) == 0) break;
    }
    engine.send("quit");
    engine.finish();
    return out;
}

std::vector<std::string> wordsOf(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

std::string wordAfter(const std::string& line, const std::string& key) {
    const std::vector<std::string> words = wordsOf(line);
    const auto found = std::find(words.begin(), words.end(), key);
    // The first whole-word match counts: "depth" in "info depth 5" gives "5", and a key that is
    // the last word gives an empty string.
    return found == words.end() || found + 1 == words.end() ? "" : *(found + 1);
}
