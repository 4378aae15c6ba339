#pragma once
// ---------------------------------------------------------------------------
// ServerLogFile: the server's log lines appended to a file instead of
// stderr, each with its UTC time and level. Reopen (on SIGHUP) lets a log
// rotation move the file away: the next line goes to a new file of the same
// name.
// ---------------------------------------------------------------------------
#include <cstdio>
#include <filesystem>
#include <mutex>

class ServerLogFile {
public:
    ~ServerLogFile(); // gives stderr back
    ServerLogFile() = default;
    ServerLogFile(const ServerLogFile&) = delete;
    ServerLogFile& operator=(const ServerLogFile&) = delete;

    // Opens the file for appending and sends every log line there; false
    // (on stderr) when it cannot be opened.
    bool Open(const std::filesystem::path& file);
    // Closes and opens the file again; on failure the lines go on to the
    // old file.
    void Reopen();

private:
    std::mutex lock;
    std::filesystem::path path;
    std::FILE* out = nullptr;
    bool installed = false;
};
