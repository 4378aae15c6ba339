/*
 * Checks the values a caller gets back from Prefs and the moment they reach the file. Set and
 * Delete change memory and wait for Save, while Commit writes its own entries at once and must fit
 * in with changes still pending. Most checks are made in memory, in the file through OnDisk, or
 * after Reopen, so that a value held only in memory cannot pass for a saved one.
 */
#include <cmath>
#include <cstring>
#include <limits>

#include "PrefsFixture.h"

using engine::Prefs;

namespace {

// Comparing bytes tells -0.0f from 0.0f, which == treats as equal.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

} // namespace

TEST_F(PrefsTest, EveryTypeRoundTripsThroughTheFile) {
    ASSERT_TRUE(Prefs::Open(file));
    // The zero byte entry needs its length of 3 to get past the NUL. The entry with quotes and SQL
    // would break the statement or empty the table if keys or values were pasted into the SQL
    // text.
    const std::pair<std::string, std::string> strings[] = {
        {"empty", ""},
        {"text", "BackLog line with spaces, tabs\tand\nnewlines"},
        {"utf8", "perch\xC3\xA9 \xE2\x9C\x88"},
        {"zero byte", std::string("a\0b", 3)},
        {"quote'; DROP TABLE kv; --", "value'); DELETE FROM kv; --"},
    };
    const std::pair<std::string, std::int32_t> ints[] = {
        {"int zero", 0}, {"int minus", -1}, {"int min", std::numeric_limits<std::int32_t>::min()},
        {"int max", std::numeric_limits<std::int32_t>::max()},
    };
    // The extremes are exact in a double too, so passing through SQLite's 8-byte REAL need not
    // lose a bit.
    const std::pair<std::string, float> floats[] = {
        {"float tenth", 0.1f},
        {"float minus zero", -0.0f},
        {"float one", 1.0f},
        {"float max", std::numeric_limits<float>::max()},
        {"float tiny", std::numeric_limits<float>::denorm_min()},
        {"float inf", -std::numeric_limits<float>::infinity()},
    };
    for (const auto& [k, v] : strings) Prefs::SetString(k, v);
    for (const auto& [k, v] : ints) Prefs::SetInt(k, v);
    for (const auto& [k, v] : floats) Prefs::SetFloat(k, v);
    // NaN is kept out of the list because only being NaN matters, not its exact bits. SQLite turns
    // a NaN bound as a double into NULL, which makes it a case of its own.
    Prefs::SetFloat("float nan", std::numeric_limits<float>::quiet_NaN());
    ASSERT_TRUE(Prefs::Save());
    Reopen();

    // The fallbacks differ from all stored values, so a lost key shows up as a mismatch. This
    // matters most for the empty string, which must not be taken for a missing key.
    for (const auto& [k, v] : strings) EXPECT_EQ(Prefs::GetString(k, "fallback"), v) << k;
    for (const auto& [k, v] : ints) EXPECT_EQ(Prefs::GetInt(k, 12345), v) << k;
    for (const auto& [k, v] : floats) EXPECT_TRUE(SameBits(Prefs::GetFloat(k, 12345.0f), v)) << k;
    EXPECT_TRUE(std::isnan(Prefs::GetFloat("float nan", 1.0f)));
    EXPECT_TRUE(logLines.empty());
}

TEST_F(PrefsTest, WrongTypeOrMissingKeyGivesTheFallback) {
    ASSERT_TRUE(Prefs::Open(file));
    Prefs::SetString("s", "12");
    Prefs::SetInt("i", 3);
    Prefs::SetFloat("f", 2.5f);
    // The first pass reads the values just set, then saves and reopens, so the second pass makes
    // the same checks on values loaded from the file.
    for (bool reopened : {false, true}) {
        SCOPED_TRACE(reopened ? "after reopening" : "in memory");
        // Nothing is converted between types: the string "12" is not parsed as 12, and below the
        // int 3 is not widened to 3.0.
        EXPECT_EQ(Prefs::GetInt("s", 7), 7);
        EXPECT_FLOAT_EQ(Prefs::GetFloat("s", 1.5f), 1.5f);
        EXPECT_EQ(Prefs::GetString("i", "fb"), "fb");
        EXPECT_FLOAT_EQ(Prefs::GetFloat("i", 4.0f), 4.0f);
        EXPECT_EQ(Prefs::GetInt("f", 9), 9);
        EXPECT_EQ(Prefs::GetString("f", "fb"), "fb");
        EXPECT_EQ(Prefs::GetString("missing", "fb"), "fb");
        EXPECT_EQ(Prefs::GetInt("missing", -4), -4);
        EXPECT_EQ(Prefs::GetString("s"), "12");
        EXPECT_EQ(Prefs::GetInt("i"), 3);
        EXPECT_FLOAT_EQ(Prefs::GetFloat("f"), 2.5f);
        ASSERT_TRUE(Prefs::Save());
        Reopen();
    }
}

TEST_F(PrefsTest, ChangingTheTypeOfAKeyReplacesIt) {
    ASSERT_TRUE(Prefs::Open(file));
    Prefs::SetString("k", "text");
    ASSERT_TRUE(Prefs::Save());
    Prefs::SetInt("k", 5);
    ASSERT_TRUE(Prefs::Save());
    Reopen();
    // The key must have one entry with one type: the int is found, and asking for the old string
    // gives the fallback.
    EXPECT_EQ(Prefs::GetInt("k", 0), 5);
    EXPECT_EQ(Prefs::GetString("k", "fb"), "fb");
}

TEST_F(PrefsTest, HasKeyDeleteKeyAndDeleteAllPersist) {
    ASSERT_TRUE(Prefs::Open(file));
    Prefs::SetString("a", "1");
    Prefs::SetInt("b", 2);
    Prefs::SetFloat("c", 3.0f);
    ASSERT_TRUE(Prefs::Save());

    Prefs::DeleteKey("b");
    // Deleting an unknown key is allowed and must not make the following Save fail.
    Prefs::DeleteKey("never there");
    EXPECT_TRUE(Prefs::HasKey("a"));
    EXPECT_FALSE(Prefs::HasKey("b"));
    ASSERT_TRUE(Prefs::Save());
    Reopen();
    EXPECT_TRUE(Prefs::HasKey("a"));
    EXPECT_FALSE(Prefs::HasKey("b"));
    EXPECT_TRUE(Prefs::HasKey("c"));

    Prefs::DeleteAll();
    EXPECT_FALSE(Prefs::HasKey("a"));
    Prefs::SetString("after", "x");   // a value set after DeleteAll survives its save
    ASSERT_TRUE(Prefs::Save());
    Reopen();
    // Comparing the whole list proves that "a" and "c" are gone from the file as well, and that
    // the save applied the deletion before the new value.
    const std::vector<std::pair<std::string, std::string>> expected = {{"after", "x"}};
    EXPECT_EQ(Prefs::List(), expected);
}

TEST_F(PrefsTest, SetOnlyReachesTheDiskOnSave) {
    ASSERT_TRUE(Prefs::Open(file));
    Prefs::SetString("k", "v");
    EXPECT_EQ(Prefs::GetString("k"), "v");
    // The second connection sees no row yet, although GetString already returns the value.
    EXPECT_EQ(OnDisk("k"), std::nullopt);
    ASSERT_TRUE(Prefs::Save());
    EXPECT_EQ(OnDisk("k"), "v");
    EXPECT_TRUE(Prefs::Save());   // nothing left to write
}

TEST_F(PrefsTest, CommitWritesDeletionAndSetTogether) {
    ASSERT_TRUE(Prefs::Open(file));
    Prefs::SetString("BackLog_0", "line 0");
    ASSERT_TRUE(Prefs::Save());
    Prefs::SetString("unsaved", "u");

    // In a commit, nullopt deletes the key and a value sets it.
    ASSERT_TRUE(Prefs::Commit({{"BackLog_0", std::nullopt}, {"BackLog_1", std::string("line 1")}, {"upIndex", 2}}));
    EXPECT_FALSE(Prefs::HasKey("BackLog_0"));
    EXPECT_EQ(Prefs::GetString("BackLog_1"), "line 1");
    EXPECT_EQ(OnDisk("BackLog_0"), std::nullopt);
    EXPECT_EQ(OnDisk("BackLog_1"), "line 1");
    EXPECT_EQ(OnDisk("upIndex"), "2");
    EXPECT_EQ(OnDisk("unsaved"), std::nullopt);   // Commit writes only what it was given
    EXPECT_EQ(Prefs::GetString("unsaved"), "u");
}

TEST_F(PrefsTest, CommitSupersedesPendingChangesOfTheSameKey) {
    ASSERT_TRUE(Prefs::Open(file));
    Prefs::SetString("k", "pending");
    // Entries apply in order, so with the same key given twice the last one wins.
    ASSERT_TRUE(Prefs::Commit({{"k", std::string("first")}, {"k", std::string("second")}}));
    EXPECT_EQ(Prefs::GetString("k"), "second");
    ASSERT_TRUE(Prefs::Save());   // the older pending value must not come back
    EXPECT_EQ(OnDisk("k"), "second");

    Prefs::SetString("gone", "x");
    ASSERT_TRUE(Prefs::Save());
    // Here a newer pending value meets a committed deletion. The deletion must also drop the
    // pending value, or the next Save would write the key back.
    Prefs::SetString("gone", "pending");
    ASSERT_TRUE(Prefs::Commit({{"gone", std::nullopt}}));
    ASSERT_TRUE(Prefs::Save());
    Reopen();
    EXPECT_FALSE(Prefs::HasKey("gone"));
}

TEST_F(PrefsTest, CommitAfterUnsavedDeleteAllIsNotUndoneBySave) {
    ASSERT_TRUE(Prefs::Open(file));
    Prefs::SetString("old", "x");
    ASSERT_TRUE(Prefs::Save());
    Prefs::DeleteAll();
    Prefs::SetString("set after delete", "y");
    ASSERT_TRUE(Prefs::Commit({{"committed", 1}}));
    // The pending DeleteAll reaches the disk together with the commit. If it were left for the
    // later Save, that Save would wipe the row just committed.
    EXPECT_EQ(OnDisk("old"), std::nullopt);
    ASSERT_TRUE(Prefs::Save());
    Reopen();
    const std::vector<std::pair<std::string, std::string>> expected = {{"committed", "1"},
                                                                       {"set after delete", "y"}};
    EXPECT_EQ(Prefs::List(), expected);
}

// A trigger added behind the store's back makes the third write of the
// commit fail after two have run: all of it must be undone.
TEST_F(PrefsTest, FailedCommitChangesNothingAndSaysSo) {
    ASSERT_TRUE(Prefs::Open(file));
    Prefs::SetString("keep", "1");
    ASSERT_TRUE(Prefs::Save());
    // ABORT undoes only the failing statement and leaves the transaction open, so the insert of
    // "a" and the deletion of "keep" disappear only if the store rolls back.
    RawExecute("CREATE TRIGGER refuse BEFORE INSERT ON kv WHEN NEW.key = 'boom' "
               "BEGIN SELECT RAISE(ABORT, 'refused'); END;");

    EXPECT_FALSE(Prefs::Commit({{"a", std::string("x")}, {"keep", std::nullopt}, {"boom", 1}}));
    // Memory must match the file after the failure: no "a", and "keep" still there.
    EXPECT_FALSE(Prefs::HasKey("a"));
    EXPECT_FALSE(Prefs::HasKey("boom"));
    EXPECT_EQ(Prefs::GetString("keep"), "1");
    EXPECT_EQ(OnDisk("a"), std::nullopt);
    EXPECT_EQ(OnDisk("keep"), "1");
    EXPECT_EQ(LinesAt(engine::Log::Level::Error), 1u);

    // A failed Save keeps its changes pending until a later one succeeds.
    Prefs::SetInt("boom", 2);
    EXPECT_FALSE(Prefs::Save());
    // A failed Save does not take the value back from memory, unlike a failed Commit.
    EXPECT_EQ(Prefs::GetInt("boom"), 2);
    RawExecute("DROP TRIGGER refuse;");
    ASSERT_TRUE(Prefs::Save());
    EXPECT_EQ(OnDisk("boom"), "2");
    // The store must be able to commit again, which a transaction left open by the failures would
    // prevent.
    ASSERT_TRUE(Prefs::Commit({{"a", std::string("x")}}));
    EXPECT_EQ(OnDisk("a"), "x");
}

TEST_F(PrefsTest, ListIsSortedText) {
    ASSERT_TRUE(Prefs::Open(file));
    Prefs::SetInt("b", 42);
    Prefs::SetString("a", "x");
    Prefs::SetFloat("c", 0.5f);
    Prefs::SetInt("BackLog_10", -7);
    // The order is by bytes, not by insertion or alphabet: 'B' is 0x42 and comes before 'a', 0x61.
    // Numbers are listed as text.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"BackLog_10", "-7"}, {"a", "x"}, {"b", "42"}, {"c", "0.5"}};
    EXPECT_EQ(Prefs::List(), expected);
    ASSERT_TRUE(Prefs::Save());
    Reopen();
    EXPECT_EQ(Prefs::List(), expected);
}

TEST_F(PrefsTest, OpenCreatesMissingFolders) {
    // Changing the fixture's path makes OnDisk look at the new place too. It lies inside dir, so
    // TearDown removes it with the rest.
    file = dir / "a" / "b" / "prefs.sqlite";
    ASSERT_TRUE(Prefs::Open(file));
    EXPECT_TRUE(Prefs::IsOpen());
    EXPECT_EQ(Prefs::File(), file);
    Prefs::SetInt("k", 1);
    ASSERT_TRUE(Prefs::Save());
    EXPECT_EQ(OnDisk("k"), "1");
}
