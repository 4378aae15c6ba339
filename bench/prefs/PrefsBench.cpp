// Cost of the two writes the game makes most: a preference set and saved,
// and the research log's append (a line and its index in one Commit) with a
// large backlog already stored.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

namespace {

// Scratch folder for one benchmark run. Each benchmark declares it before opening the store, so
// the destructor closes the store and clears the folder on every way out, early returns after a
// skip included.
class StoreFolder {
public:
    StoreFolder() {
        // mkdtemp overwrites the X's in place, so it needs a mutable string; path is set only when
        // the folder was really made.
        std::string pattern = (std::filesystem::temp_directory_path() / "altuvo-bench-prefs-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path = pattern;
    }
    ~StoreFolder() {
        // The store is closed first so that its file is no longer in use when the folder goes.
        engine::Prefs::Close();
        // The error_code overload reports a failed removal here instead of throwing out of a
        // destructor.
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

const std::string line =
    "CRASH|2026-12-22 23:59:59|42|feet:0.93,back:0.71,hands:0.12;0.88,belt:0.48|skull:0,arms:1,abdomen:0,legs:0";

void SetStringAndSave(benchmark::State& state) {
    StoreFolder folder;
    if (!engine::Prefs::Open(folder.path / "prefs.sqlite")) {
        state.SkipWithError("cannot open the store");
        return;
    }
    std::int64_t n = 0;
    for (auto _ : state) {
        // The counter gives every iteration a different value, so no save repeats the one before
        // it.
        engine::Prefs::SetString("ratio", std::to_string(n++));
        if (!engine::Prefs::Save()) {
            state.SkipWithError("save failed");
            break;
        }
    }
}
BENCHMARK(SetStringAndSave)->Unit(benchmark::kMicrosecond);

void CommitLineWithBacklog(benchmark::State& state) {
    StoreFolder folder;
    if (!engine::Prefs::Open(folder.path / "prefs.sqlite")) {
        state.SkipWithError("cannot open the store");
        return;
    }
    const int backlog = static_cast<int>(state.range(0));
    // Filled and saved before the timed loop: an argument of 10000 stores BackLog_0 to
    // BackLog_9999 and sets upIndex to 10000, the next free slot.
    for (int i = 0; i < backlog; ++i) engine::Prefs::SetString("BackLog_" + std::to_string(i), line);
    engine::Prefs::SetInt("upIndex", backlog);
    if (!engine::Prefs::Save()) {
        state.SkipWithError("cannot store the backlog");
        return;
    }
    int upIndex = backlog;
    for (auto _ : state) {
        // The line and the advanced index go in together: the first iteration writes BackLog_10000
        // with upIndex 10001. The local index moves on only after a successful commit.
        const bool ok = engine::Prefs::Commit(
            {{"BackLog_" + std::to_string(upIndex), line}, {"upIndex", upIndex + 1}});
        if (!ok) {
            state.SkipWithError("commit failed");
            break;
        }
        ++upIndex;
    }
    state.counters["backlog"] = backlog;
}
BENCHMARK(CommitLineWithBacklog)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
