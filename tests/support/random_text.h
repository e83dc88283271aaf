// Random text for differential tests: `parts` pieces drawn from `pieces`.
#pragma once

#include <random>
#include <string>
#include <vector>

// `pieces` must not be empty, or size() - 1 wraps round to a huge index; zero `parts` give an
// empty string.
inline std::string random_text(std::mt19937& rng, const std::vector<std::string>& pieces,
                               int parts) {
    std::string text;
    for (int i = 0; i < parts; ++i)
        text += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(rng)];
    return text;
}

// Both ends can be drawn; `low` must not exceed `high`.
inline int random_int(std::mt19937& rng, int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(rng);
}
