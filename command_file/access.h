// Statement access: how every consumer reaches the statements of the
// Command file in the statement store. Taking a statement marks it processed
// (its start made negative). Text outputs that the caller passes with a size
// are fixed fields: they are blank-filled or cut to that size; an empty text
// receives the value at its own length.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tables/krcm.h"

namespace command_file {

// The first unprocessed statement whose leading words equal the words of
// keywrd (case ignored, whole words); marks it processed. n is 0 when there
// is none.
void cmgnck(std::string_view keywrd, int& n, tables::krcm_t& cm, std::string& err);

// The statement cmgnck would take, only looked for (nothing is marked): the
// first unprocessed statement after statement `after` whose leading words
// equal the words of keywrd; 0 when there is none.
int find_statement(std::string_view keywrd, const tables::krcm_t& cm, int after = 0);

// The word that follows k words of statement n counted from offset start
// (1 = the statement's first character); endoff is the offset just after it.
void cmgnwc(std::string& word, int n, int start, int& endoff, int k, const tables::krcm_t& cm, std::string& err);

// Checks that the word cmgnwc gives for (n, start, k) is the expected word;
// otherwise shows the statement and fails with
// "E-Error in Command file statement".
void cmexwd(std::string_view expected, int start, int& endoff, int k, int n, const tables::krcm_t& cm,
            std::string& err);

// The field cmpsc reads a value word into: a longer word is cut to it.
constexpr std::size_t kValueWord = 256;

// The value word of statement n as cmpsc reads it: the word that follows
// valword - 1 words (a quoted word is one word), cut to `field` characters
// (0: read whole), trailing blanks removed.
std::string value_word(int n, int valword, const tables::krcm_t& cm, std::string& err,
                       std::size_t field = kValueWord);

// Processes the one statement that begins with keywrd: found 1 when present;
// the value is word number valword, read as a word ("c"), an integer ("i")
// or a real ("r"), and must be followed by ";". A repeat of the statement is
// refused.
void cmpsc(std::string_view keywrd, char exval, int valword, int& found, std::string& cval, int& ival,
           float& rval, tables::krcm_t& cm, std::string& err);

// As cmpsc for a word whose first character must be one of the allowed
// letters (either case); letter receives the allowed letter as written.
void cmpsoc(std::string_view keywrd, int valword, std::string_view allowed, int& found, char& letter,
            tables::krcm_t& cm, std::string& err);

// Takes "keywrd = yes|no ;" as cmpyn does, a repeat or a word that is
// neither refused, without a line: 'y' or 'n', ' ' when absent. The reading
// of cmpyn, for a look at the statement before it is taken.
char take_yes_no(std::string_view keywrd, tables::krcm_t& cm, std::string& err);

// Processes "keywrd = yes|no ;": flag 1 or 0 with an echo line; unchanged
// when the statement is absent.
void cmpyn(std::string_view keywrd, int& flag, std::string_view echo, std::string_view negecho, tables::krcm_t& cm,
           std::string& err);

// Shows statement n with a "?" under the character at absolute position
// cmchps and says which statement is in error: kind "sy" (Syntax) or "sm"
// (Semantic). Sets no error text of its own except for internal errors.
void cmsep(std::string_view kind, int n, int cmchps, const tables::krcm_t& cm, std::string& err);

// Prepares a file name taken from a statement: removes surrounding double
// quotes and replaces "<" key ">" (key "cmf", any case) by newstr when repok
// is nonzero; refused with "E-<cmf> replacement not allowed here" otherwise.
void krreps(std::string_view key, int repok, std::string_view newstr, std::string& name, std::string& err);

// What krreps makes of a name, without a word: done (name prepared), or why
// krreps refuses it (name left as it was): "<key>" in it while repok is 0,
// a name longer than krreps takes (1024 characters), or a longer result.
enum class Replacement { done, not_allowed, too_long, result_too_long };
Replacement replace_in_name(std::string_view key, int repok, std::string_view newstr, std::string& name);

// The refusal krreps gives a name of that fault, with its message and
// traceback (nothing for done).
void refuse_replacement(Replacement fault, std::string_view key, std::string& err);

// What callers pass to krreps for the Command file's name: repok 1 and the
// name less ".cmf" when the name is longer than 4 characters and ends in
// ".cmf" (any case); otherwise repok 0.
void cmf_root(std::string_view cmfname, int& repok, std::string& root);

// Statement n as a text (from |cmst(n)| to cmen(n)).
std::string cm_statement(const tables::krcm_t& cm, int n);

// Statement n where it lies in the store, without a copy.
std::string_view cm_statement_view(const tables::krcm_t& cm, int n);

// The first `count` words of text (all of them when it has fewer), words
// being the runs of non-blank characters as cmsubw counts them. Only the
// characters up to the last word taken are looked at, so a few leading words
// of a long statement cost no more than those words.
std::vector<std::string_view> leading_words(std::string_view text, std::size_t count);

}  // namespace command_file
