/*
 * Gives each test its own temporary folder, collects the log lines written during the test and
 * puts the old log sink back afterwards. SetUp only picks the path: the test opens the store
 * itself, so it can first put a prepared file there. OnDisk and RawExecute go round Prefs with
 * their own SQLite connection, which separates what the store holds in memory from what it has
 * written.
 */
#pragma once
// A fresh folder and store path per test, log capture, and a second SQLite
// connection to look at what really is on disk.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

class PrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::path(::testing::TempDir()) / "altuvo-prefs-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so pattern holds the real folder name only
        // after this call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        file = dir / "prefs.sqlite";
        previousSink = engine::Log::SetSink([this](engine::Log::Level level, std::string_view line) {
            // The line arrives as a string_view and is copied, because the tests read it after the
            // call has returned.
            logLines.emplace_back(level, std::string(line));
        });
    }
    void TearDown() override {
        engine::Prefs::Close();
        // The capturing sink points at this fixture, so it must be replaced before the object is
        // destroyed.
        engine::Log::SetSink(previousSink);
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    void Reopen() {
        // Closing first makes the next reads come from the file and not from values still in
        // memory. A failed ASSERT leaves only this helper; the calling test goes on.
        engine::Prefs::Close();
        ASSERT_TRUE(engine::Prefs::Open(file));
    }

    // The value column of a key as text, straight from the file; nullopt when
    // the row is not there.
    std::optional<std::string> OnDisk(const std::string& key) const {
        // nullopt also comes back when the file cannot be opened or has no kv table. The read-only
        // flag keeps this check from creating the file.
        sqlite3* db = nullptr;
        std::optional<std::string> out;
        if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* s = nullptr;
            if (sqlite3_prepare_v2(db, "SELECT value FROM kv WHERE key = ?1", -1, &s, nullptr) == SQLITE_OK) {
                sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
                if (sqlite3_step(s) == SQLITE_ROW) {
                    // SQLite converts a number to text here, so a stored 2 reads as "2". The
                    // length is asked for after the conversion and keeps embedded zero bytes; an
                    // SQL NULL gives an empty string.
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
                    out = std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
                }
            }
            sqlite3_finalize(s);
        }
        // The handle is closed even after a failed open, since SQLite may still have allocated
        // one.
        sqlite3_close_v2(db);
        return out;
    }

    // Runs SQL on a second connection (for setting up failures).
    void RawExecute(const char* sql) const {
        sqlite3* db = nullptr;
        // The create flag lets a test build a database before the store has ever opened the path.
        ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close_v2(db);
    }

    std::size_t LinesAt(engine::Log::Level level) const {
        std::size_t n = 0;
        for (const auto& [l, text] : logLines) n += l == level;
        return n;
    }

    static std::string ReadAll(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path dir;
    std::filesystem::path file;
    std::vector<std::pair<engine::Log::Level, std::string>> logLines;
    engine::Log::Sink previousSink;
};
