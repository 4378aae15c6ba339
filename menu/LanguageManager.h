#pragma once
// ---------------------------------------------------------------------------
// LanguageManager: the bilingual text table (English and Italian) behind
// every text the menu screens and the crash results draw.
//
// The table is part of the program: creating a LanguageManager (the first
// scene holds one) builds it afresh, so a second instance after a scene
// reload replaces the table instead of piling up duplicates. Lookups are
// static and never fail towards the caller: an unknown key, a lookup before
// any LanguageManager exists or a language outside the enumeration all give
// "". The language is chosen once per run by ProfileManager from the device
// language; nothing in the game switches it afterwards.
// ---------------------------------------------------------------------------
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "engine/core/Component.h"

class LanguageManager : public engine::Component {
public:
    enum class Language : std::int32_t { IT = 0, EN = 1 };

    // One key's texts; constructed Italian first, as the table lists them.
    class StringItem {
    public:
        StringItem() = default;
        StringItem(std::string it, std::string en) : ITString(std::move(it)), ENString(std::move(en)) {}
        std::string ITString;
        std::string ENString;
    };

    // --- Class-level state -------------------------------------------------
    // Keys are case-sensitive and looked up verbatim.
    static inline std::map<std::string, StringItem> dictionary;
    static inline Language gameLanguage = Language::EN;

    // --- Lookups -----------------------------------------------------------
    static std::string GetStringItem(const std::string& fileName);
    static std::string GetStringItem(const std::string& fileName, Language language);
    // Callers pick language variants of images with it.
    static bool IsIT() { return gameLanguage == Language::IT; }

    // Replaces the table with a freshly built one (what creation does).
    static void FillDictionary();

    void Awake() override;
};

// Registers LanguageManager with engine::ComponentRegistry.
void RegisterLanguageComponents();
