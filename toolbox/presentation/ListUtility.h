#pragma once
// ---------------------------------------------------------------------------
// ListUtility: random picks from lists (engine::Random). A missing list
// logs "Null reference exception." and gives the default value.
// ---------------------------------------------------------------------------
#include <algorithm>
#include <optional>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace ostrane::toolbox {

class ListUtility {
public:
    // A random element other than lastItem when the list has another.
    template <class T> static T GetRandomItem(const std::vector<T>* list, const std::optional<T>& lastItem) {
        if (!list) {
            engine::Log::Error("Null reference exception.");
            return T{};
        }
        if (list->empty()) return T{};
        const int count = static_cast<int>(list->size());
        int i = engine::Random::Range(0, count);
        if (lastItem) {
            auto it = std::find(list->begin(), list->end(), *lastItem);
            if (it != list->end() && static_cast<int>(it - list->begin()) == i) i = (i + 1) % count;
        }
        return (*list)[static_cast<std::size_t>(i)];
    }
    template <class T> static T GetRandomItem(std::vector<T>* list, bool removeSelectedItem) {
        if (!list) {
            engine::Log::Error("Null reference exception.");
            return T{};
        }
        if (list->empty()) return T{};
        const int i = engine::Random::Range(0, static_cast<int>(list->size()));
        T item = (*list)[static_cast<std::size_t>(i)];
        if (removeSelectedItem) list->erase(std::find(list->begin(), list->end(), item));
        return item;
    }
    // itemCount elements in their order; nullopt (logged) when there are not enough.
    template <class T> static std::optional<std::vector<T>> GetRandomSublist(const std::vector<T>& list, int itemCount) {
        if (itemCount > static_cast<int>(list.size())) {
            engine::Log::Error("Cannot generate a sub list with a number of item that exceed the number of item of the start list.");
            return std::nullopt;
        }
        std::vector<T> copy = list;
        const int remove = static_cast<int>(list.size()) - std::max(itemCount, 0);
        for (int k = 0; k < remove; ++k)
            copy.erase(copy.begin() + engine::Random::Range(0, static_cast<int>(copy.size())));
        return copy;
    }
    // Every position swapped with one drawn from the whole list.
    template <class T> static void Shuffle(std::vector<T>& list) {
        const int count = static_cast<int>(list.size());
        for (int i = 0; i < count; ++i) std::swap(list[static_cast<std::size_t>(i)], list[static_cast<std::size_t>(engine::Random::Range(0, count))]);
    }
    template <class T> static std::vector<T> Clone(const std::vector<T>& list) { return list; }
};

} // namespace ostrane::toolbox
