// SPDX-License-Identifier: MIT
// Memory stays flat: two hundred pictures in a row need no more memory than
// twenty. (LeakSanitizer, on in the sanitizer build, reports any leak at the
// end of every run of the soak.)
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "soakkit.h"

namespace soak {
namespace {

// Pictures in 320 x 200 with a limit of two iterations, each followed by
// colour cycling (stopped after a few frames) and the listing.
ChildResult pictures(int n) {
  const std::string dir = scratch();
  std::string script = "x x ";
  for (int i = 0; i < n; ++i)
    script += "a a <Enter><Enter><Enter><Enter><Enter><Enter> 2<Enter> a a <Enter> <poll 3> y z x\n";
  script += "<Esc>";
  spit(dir + "/keys.txt", script);
  Child c;
  c.cwd = dir;
  c.args = {"--headless", "--keys", "keys.txt"};
  // Freed memory held back by AddressSanitizer to catch late uses would
  // look like growth; keep that small (leak checking stays on).
  const char* asan = std::getenv("ASAN_OPTIONS");
  c.env = {std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : "") + "quarantine_size_mb=1"};
  c.timeoutSeconds = 900;
  ChildResult r = run(c);
  removeTree(dir);
  return r;
}

TEST(Memory, TwoHundredPicturesKeepMemoryFlat) {
  const ChildResult few = pictures(20), many = pictures(200);
  for (const ChildResult* r : {&few, &many}) {
    EXPECT_FALSE(r->timedOut);
    EXPECT_EQ(r->status, 0) << r->err;
    EXPECT_EQ(r->err, "");
  }
  ASSERT_GT(few.maxRssKb, 0);
  std::printf("peak resident set: %ld kB after 20 pictures, %ld kB after 200\n", few.maxRssKb, many.maxRssKb);
  EXPECT_LT(double(many.maxRssKb) / double(few.maxRssKb), 1.25)
      << "peak resident set " << few.maxRssKb << " kB after 20 pictures, " << many.maxRssKb << " kB after 200";
}

}  // namespace
}  // namespace soak
