// A small model in the tables, for the targets whose readers check what
// they read against the model's tables.
#pragma once

#include <string>

namespace krfuzz {

// Room for the element names of the model and of the sets added to it.
constexpr int kElements = 2000;

// Allocates the tables with room for the given numbers of added sets,
// subsets, statements, files, writes and transfers, and enters the model;
// false with err set when an allocation failed.
bool make_model(int nexst, int nexss, int nexig, int nexfl, int nexwr, int nextr, std::string& err);

}  // namespace krfuzz
