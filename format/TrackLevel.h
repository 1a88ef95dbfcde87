#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace trackmint {

// The three levels of a pack, always in this order: in the file, in a merge
// and on screen.
enum class TrackLevel : uint8_t { Easy, Medium, Hard };

inline constexpr std::array<TrackLevel, 3> TrackLevels = {TrackLevel::Easy, TrackLevel::Medium,
                                                          TrackLevel::Hard};

// Per-level values are kept in arrays indexed by level.
template <typename T> using PerLevel = std::array<T, TrackLevels.size()>;

constexpr size_t LevelIndex(TrackLevel level)
{
    return static_cast<size_t>(level);
}

// "easy", "medium", "hard": the level as the command line names it.
constexpr std::string_view LevelName(TrackLevel level)
{
    constexpr std::array<std::string_view, 3> names = {"easy", "medium", "hard"};
    return names[LevelIndex(level)];
}

} // namespace trackmint
