#pragma once
// ---------------------------------------------------------------------------
// SqliteLock: holds the write lock of a SQLite file (an open BEGIN IMMEDIATE
// transaction on a connection of its own), as another process writing to
// the store would, until it is released or destroyed.
// ---------------------------------------------------------------------------
#include <filesystem>

struct sqlite3;

namespace research_testing {

class SqliteLock {
public:
    explicit SqliteLock(const std::filesystem::path& file); // Held() says whether it worked
    ~SqliteLock();
    SqliteLock(const SqliteLock&) = delete;
    SqliteLock& operator=(const SqliteLock&) = delete;

    bool Held() const { return held; }
    void Release();

private:
    sqlite3* db = nullptr;
    bool held = false;
};

} // namespace research_testing
