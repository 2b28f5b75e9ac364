#include <gtest/gtest.h>

#include <string>

#include "services/kr_types.h"

// Vectors are indexed from 1; arrays are column-major with the first index
// fastest, so a flat copy of an array lines up with the files' data blocks.
TEST(KrTypes, OneBasedVectorsAndColumnMajorArrays) {
  kr::Vec1<int> v(3, 0);
  v(1) = 10;
  v(3) = 30;
  EXPECT_EQ(v.raw(), (std::vector<int>{10, 0, 30}));
  EXPECT_EQ(v.size(), 3);

  kr::Arr<int> a({2, 3, 2, 1, 1, 1, 1}, 0);
  EXPECT_EQ(a.size(), 12);
  int k = 0;
  for (long i3 = 1; i3 <= 2; ++i3)
    for (long i2 = 1; i2 <= 3; ++i2)
      for (long i1 = 1; i1 <= 2; ++i1) a(i1, i2, i3) = ++k;
  for (int n = 0; n < 12; ++n) EXPECT_EQ(a.raw()[std::size_t(n)], n + 1);
  EXPECT_EQ(a(2, 1, 2), 8);
  EXPECT_EQ(a.extent(2), 3);
  EXPECT_EQ(a.extent(7), 1);

  // An array with an empty dimension holds nothing.
  kr::Arr<float> none({4, 0, 1, 1, 1, 1, 1});
  EXPECT_EQ(none.size(), 0);
}

TEST(KrTypes, FixedWidthTexts) {
  EXPECT_EQ(kr::pad("abc", 5), "abc  ");
  EXPECT_EQ(kr::pad("abcdef", 4), "abcd");
  EXPECT_EQ(kr::rtrim("ab c  "), "ab c");
  EXPECT_EQ(kr::rtrim("   "), "");
  EXPECT_EQ(kr::trimmed1("   "), " ");
  EXPECT_EQ(kr::trimmed1(""), "");
  EXPECT_TRUE(kr::same_text("ab", "ab   "));
  EXPECT_FALSE(kr::same_text(" ab", "ab"));
  EXPECT_TRUE(kr::same_text_nocase("Model.CMF ", "model.cmf"));
  EXPECT_EQ(kr::to_upper("aZ9_b"), "AZ9_B");
}

#if defined(KR_CHECK_BOUNDS)
// Debug and sanitizer builds stop at an index outside a table.
TEST(KrTypesDeathTest, IndicesOutsideTheTableStopTheProgram) {
  kr::Vec1<int> v(3, 0);
  EXPECT_DEATH(v(0) = 1, "index 0 outside 1..3");
  EXPECT_DEATH(v(4) = 1, "index 4 outside 1..3");
  kr::Arr<int> a({2, 3, 1, 1, 1, 1, 1}, 0);
  EXPECT_DEATH(a(3, 1) = 1, "index 3 outside 1..2");
  EXPECT_DEATH(a(1, 1, 2) = 1, "index 2 outside 1..1");
}
#endif
