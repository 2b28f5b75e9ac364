// The named debug switches against the numbers a user types after "debug
// options =" (or "-deb="): the statement sets switch n of the run (tested
// with the Command file's statements), and with switch n alone set exactly
// the named switch of that number is on.
#include <gtest/gtest.h>

#include "kr_test.h"
#include "services/debugopt.h"

using namespace services;

namespace {

class DebugSwitches : public krtest::RunTest {};

struct Named {
  DebugSwitch sw;
  int number;  // as the user types it
};

// Every named switch with the number that turns it on.
constexpr Named kNamed[] = {
    {kDebugPartialResults, 1},        {kDebugKeepVersions, 6},          {kDebugDeleteNewEquations, 9},
    {kDebugDoAllReads, 14},           {kDebugSkipAuxTimeCheck, 26},     {kDebugNoAccuracyEwk, 74},
    {kDebugAllRangeFails, 76},        {kDebugExtraCounts, 81},          {kDebugMemoryProbe, 95},
    {kDebugMemoryFigures, 96},        {kDebugSizingFigures, 97},        {kDebugKeepWorkFiles, 124},
    {kDebugMethodPath, 130},          {kDebugNoCompressionFallback, 134}, {kDebugNoCompression, 138},
    {kDebugShowShockChecks, 139},     {kDebugSetCounts, 141},           {kDebugExtraPass, 161},
    {kDebugEachSubinterval, 171},     {kDebugTempUpdateNote, 174},      {kDebugShowPlan, 176},
    {kDebugReallocTime, 178},         {kDebugZeroCpdbl2, 182},          {kDebugStyle4b, 184},
    {kDebugHashSkips, 185},           {kDebugNoAccuracyVerdict, 191},   {kDebugShowShockError, 192},
    {kDebugAllShockFailures, 197},    {kDebugTightShockCheck, 198},     {kDebugShowShockOverwrite, 199},
};

}  // namespace

TEST_F(DebugSwitches, EachNumberTurnsOnExactlyItsNamedSwitch) {
  for (const Named& typed : kNamed) {
    SCOPED_TRACE(typed.number);
    krdebg.reset();
    krdebg.debg(typed.number) = 1;
    for (const Named& n : kNamed) EXPECT_EQ(debug_on(n.sw), n.number == typed.number) << "switch " << int(n.sw);
  }
  // Numbers that name no switch turn none of them on.
  for (int number : {2, 100, 123, 200}) {
    krdebg.reset();
    krdebg.debg(number) = 1;
    for (const Named& n : kNamed) EXPECT_FALSE(debug_on(n.sw)) << number;
  }
}
