/*
 * Tests saving a batch of requests to one file and reading it back, as indented JSON or as
 * ciphertext. Each test builds a file object from a path, an encryption flag and a password, saves
 * through it, then checks both the raw bytes on disk and the two ways of loading. The typed load
 * turns unreadable content into an empty optional, while the text load hands back what is there or
 * lets a decryption error out.
 */
#include "toolbox/storage/SerializableObjectFileUtility.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <unistd.h>

#include "TempFolder.h"
#include "ToolboxTestSettings.h"
#include "toolbox/storage/Requests.h"

using ostrane::toolbox::CryptographicError;
using ostrane::toolbox::SerializableObjectFileUtility;
using ostrane::toolbox::network::Request;
using ostrane::toolbox::network::Requests;

namespace {

class ObjectFileTest : public toolbox_test::ToolboxTest {
protected:
    void SetUp() override {
        ToolboxTest::SetUp();
        dir = toolbox_test::MakeTempFolder();
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        ToolboxTest::TearDown();
    }
    std::string Bytes(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::filesystem::path dir;
    // The quotes inside dataJson, the accented key and the empty strings make the round trip
    // depend on correct escaping and UTF-8 handling.
    const Requests sample{{{"insert", "scores", R"({"id":"a1","città":"Roma"})", "{}"},
                           {"select", "scores", "", R"({"id":"a1"})"}}};
};

} // namespace

TEST_F(ObjectFileTest, ClearFormIsTheIndentedJsonAndNothingElse) {
    // The password is given but must have no effect with encryption off: the bytes below equal the
    // plain JSON.
    const SerializableObjectFileUtility file(dir / "clear.json", false, "pw");
    EXPECT_FALSE(file.useEncryption());
    file.Save(sample);
    const std::string text = Bytes(dir / "clear.json");
    EXPECT_EQ(text.rfind("\xEF\xBB\xBF", 0), std::string::npos);   // no byte-order mark
    EXPECT_EQ(text, nlohmann::ordered_json(sample).dump(4));
    EXPECT_NE(text.find("\n    \"requestArray\": [\n        {\n            \"type\": \"insert\",\n"
                        "            \"dataType\": \"scores\",\n            \"dataJson\""),
              std::string::npos)
        << text;
    EXPECT_EQ(file.Load<Requests>(), sample);
    EXPECT_EQ(file.Load(), text);
}

TEST_F(ObjectFileTest, EncryptedFormIsBareCiphertextReadableOnlyWithThePassword) {
    const SerializableObjectFileUtility file(dir / "box.dat", true, "right password");
    file.Save(sample);
    const std::string bytes = Bytes(dir / "box.dat");
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.size() % 16, 0u);
    EXPECT_EQ(bytes.find("requestArray"), std::string::npos);
    // Exactly the Encrypter's ciphertext of the indented JSON, no header.
    const auto expected = ostrane::toolbox::Encrypter("right password").Encrypt(nlohmann::ordered_json(sample).dump(4));
    EXPECT_EQ(bytes, std::string(expected.begin(), expected.end()));
    EXPECT_EQ(file.Load<Requests>(), sample);

    const SerializableObjectFileUtility other(dir / "box.dat", true, "other password");
    // Two failures end in the same empty result here: a padding error in decryption, or garbage
    // that passes the padding check and then fails to parse.
    EXPECT_EQ(other.Load<Requests>(), std::nullopt);
    // The text form lets the failure through (unless the wrong key happens
    // to give valid padding, in which case the text is garbage).
    try {
        EXPECT_NE(other.Load(), file.Load());
    } catch (const CryptographicError&) {
    }
}

TEST_F(ObjectFileTest, MissingBrokenAndDeletedFiles) {
    const SerializableObjectFileUtility file(dir / "none.json", false, "pw");
    EXPECT_EQ(file.Load(), std::nullopt);
    EXPECT_EQ(file.Load<Requests>(), std::nullopt);
    file.Delete();   // nothing there: nothing happens
    EXPECT_FALSE(std::filesystem::exists(dir / "none.json"));

    // The string_view form writes its text unchanged, which lets the test put content in the file
    // that no Requests object would produce.
    file.Save(std::string_view("{\"requestArray\": [ {\"type\": 3} ]}"));   // wrong kind of member
    EXPECT_EQ(file.Load<Requests>(), std::nullopt);
    file.Save(std::string_view("not json"));
    EXPECT_EQ(file.Load<Requests>(), std::nullopt);
    EXPECT_EQ(file.Load(), "not json");
    file.Delete();
    EXPECT_FALSE(std::filesystem::exists(dir / "none.json"));

    // A folder that does not exist: the write error reaches the caller.
    const SerializableObjectFileUtility nowhere(dir / "missing" / "x.json", false, "pw");
    EXPECT_THROW(nowhere.Save(sample), std::runtime_error);
}

TEST_F(ObjectFileTest, ReplacingLeavesOneWholeFileAndNoTemporaries) {
    const SerializableObjectFileUtility file(dir / "box.dat", true, "pw");
    Requests growing;
    for (int i = 0; i < 50; ++i) {
        growing.requestArray.push_back({"insert", "t", std::to_string(i), ""});
        file.Save(growing);
        ASSERT_EQ(file.Load<Requests>(), growing);
    }
    // A temporary file left by even one of the 50 saves would raise this count.
    EXPECT_EQ(toolbox_test::FilesIn(dir), 1u);
    // A failed write keeps the old content.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // Without write permission on the folder an existing file could still be overwritten in place,
    // so the throw shows that Save has to create a new entry there. The empty batch differs from
    // the stored one, so a replacement would be noticed.
    if (::geteuid() != 0) {   // root writes anyway
        EXPECT_THROW(file.Save(Requests{}), std::runtime_error);
        EXPECT_EQ(file.Load<Requests>(), growing);
    }
    // Write permission must come back before TearDown, which cannot delete the folder's content
    // without it.
    std::filesystem::permissions(dir, std::filesystem::perms::owner_all);
}
