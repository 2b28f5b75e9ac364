// The message formatter: templates with %i, %r, %t, %s placeholders and
// backslash escapes, wrapped at the width of the destination.
#pragma once

#include <string>
#include <string_view>

namespace services {

// Formats a template of up to three pieces with three texts, two integers and
// two reals, wraps the lines at the destination's width and writes them: dest
// "t" the terminal, "u" a unit, "b" both, "f" a unit only. Entered with an
// error pending, it ends the run.
void krtog(char dest, int unit, std::string_view p1, std::string_view p2, std::string_view p3,
           std::string_view t1, std::string_view t2, std::string_view t3, int i1, int i2, float r1,
           float r2, std::string& err);
// The terminal with a template alone, with one text and one integer, and with
// two pieces, two texts and two integers.
void krto(std::string_view tmpl, std::string& err);
void krto1(std::string_view tmpl, std::string_view text, int integer, std::string& err);
void krto2(std::string_view p1, std::string_view p2, std::string_view text1, std::string_view text2,
           int integer1, int integer2, std::string& err);
// Warning count: "st" sets it, "in" adds to it, "hm" returns it.
void krwrn(std::string_view action, int& count);
// Adds one warning.
void krwrn1();

}  // namespace services
