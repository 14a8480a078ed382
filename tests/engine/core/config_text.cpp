/*
 * Passes a text through a temporary file to the configuration reader and returns what it printed
 * on standard output.
 */
#include "engine/core/config_text.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "engine/winboard/output.h"

std::string readConfigText(const std::string& contents, Configuration& config) {
    std::FILE* file = std::tmpfile();
    if (file == nullptr) return "(no temporary file)";
    std::fwrite(contents.data(), 1, contents.size(), file);
    // Without this the reader would start at the end of the file and find no lines.
    std::rewind(file);
    TextLine buffer{};
    WinBoardMessages messages;  // the form they take at start-up
    testing::internal::CaptureStdout();
    readConfigLines(file, buffer, config, CONFIG_FILE_NAME, messages);
    const std::string told = testing::internal::GetCapturedStdout();
    std::fclose(file);
    return told;
}
