// The statement templates of the Command file: one template per statement
// form. Each template is a line of words separated by single blanks and
// ending in ";": keywords (with "|"-separated alternatives), "=" and ";" as
// literal words, "*" for one word of any form and "..." for any number of
// words up to the ";".
#pragma once

#include <string>
#include <string_view>

#include "services/kr_types.h"

namespace command_file {

constexpr int kNumTemplates = 101;
constexpr int kTemplateLength = 256;
// The template whose "method" form a debug switch widens.
constexpr int kMethodTemplate = 15;

// Fills the table with the 101 templates, each blank-padded to 256
// characters; with method_path nonzero the "method" template also offers
// "path".
void build_templates(int method_path, kr::Vec1<std::string>& table);

// Matches one word of a statement against one template word. matched is 1
// when the word matches; stored receives the form to store (the alternative
// as the template spells it, or the word as typed for "*" and "...").
void match_template_word(std::string_view word, std::string_view tword, int& matched,
                         std::string& stored, std::string& err);

// Finds the template of a statement from its first word: count is the number
// of templates whose first word the word matches (at most 2 are counted),
// index the first of them, stored the keyword in template spelling.
void find_template(std::string_view word, const kr::Vec1<std::string>& table, int& count,
                   int& index, std::string& stored, std::string& err);

}  // namespace command_file
