#pragma once
// ---------------------------------------------------------------------------
// SerializableObjectFileUtility: one object kept in one file, as JSON text in
// the clear or encrypted with Encrypter.
//
//   SerializableObjectFileUtility file(dir / "outbox.dat", true, Encrypter::pwd());
//   file.Save(requests);                          // indented JSON, encrypted
//   std::optional<Requests> back = file.Load<Requests>();   // nullopt on any failure
//
// File forms: in the clear, the JSON text in UTF-8 without a byte-order
// mark and nothing else; encrypted, the bare Encrypter ciphertext of the
// same text (no header, no length, no checksum), so its size is a multiple
// of 16 bytes. An object's JSON is written indented (4 spaces) with its
// fields by name, in the order its to_json gives them (the type needs
// to_json / from_json for nlohmann::ordered_json).
//
// Every save replaces the file atomically (engine::AtomicFile): a kill at
// any moment leaves the old content or the new, never a torn file.
//
// Errors: Save throws std::runtime_error when the file cannot be written
// (the old one stays). The text form of Load returns nullopt for a missing
// file and lets reading (std::runtime_error) and decryption
// (CryptographicError) errors through; the object form turns every failure
// into nullopt. Delete removes the file if there is one. No locking: one
// utility per file, one thread at a time.
// ---------------------------------------------------------------------------
#include <concepts>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "toolbox/storage/Encrypter.h"

namespace ostrane::toolbox {

class SerializableObjectFileUtility {
public:
    SerializableObjectFileUtility(std::filesystem::path path, bool useEncryption, std::string_view password);

    bool useEncryption() const { return m_useEncryption; }
    const std::filesystem::path& path() const { return m_path; }

    // The object's indented JSON text.
    template <class T>
        requires(!std::convertible_to<const T&, std::string_view>)
    void Save(const T& objectContent) const {
        const nlohmann::ordered_json json = objectContent;
        Save(std::string_view(json.dump(4)));
    }
    void Save(std::string_view content) const;

    std::optional<std::string> Load() const;

    template <class T> std::optional<T> Load() const noexcept {
        try {
            auto text = Load();
            if (!text) return std::nullopt;
            return nlohmann::ordered_json::parse(*text).get<T>();
        } catch (...) {
            return std::nullopt;
        }
    }

    void Delete() const;

private:
    bool m_useEncryption;
    std::filesystem::path m_path;
    Encrypter encrypter;
};

} // namespace ostrane::toolbox
