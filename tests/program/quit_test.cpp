// SPDX-License-Identifier: MIT
// A request from outside to stop (the window closed, a terminating signal)
// in the middle of a picture: the program leaves the screens, brings the
// text mode back and says farewell without asking the back end for
// anything more, so the back end need not guard against a second request.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "entrytest.h"
#include "program/driver.h"
#include "tests/support/pcfixture.h"

namespace {

// Asks the program to stop at the picture's 50th keyboard test; from then
// on every call is counted and answered with the request again, as a back
// end that kept the request would.
struct StoppingHost : zxtest::TestHost {
  int pollsLeft = 50;
  bool requested = false;
  int callsAfter = 0;

  void again() {
    if (requested) {
      ++callsAfter;
      throw pc::Exit{0, "", true};
    }
  }
  void waitKey(pc::Machine& m) override {
    again();
    TestHost::waitKey(m);
  }
  void pollKeys(pc::Machine& m) override {
    again();
    if (--pollsLeft == 0) {
      requested = true;
      throw pc::Exit{0, "", true};
    }
    TestHost::pollKeys(m);
  }
  void delay(pc::Machine& m, unsigned ms) override {
    again();
    TestHost::delay(m, ms);
  }
};

class QuitRequestTest : public zxtest::PcTest {};

TEST_F(QuitRequestTest, DuringAPictureEndsAsAQuitFromTheMenus) {
  StoppingHost stopping;
  // Title, help, mode 13h, the first palette, the form's defaults, Z-mag,
  // accept: the picture starts.
  stopping.type("xxaa");
  for (int k = 0; k < 7; ++k) stopping.addKey(entrytest::kEnter);
  stopping.type("aa");
  pc().setHost(&stopping);

  std::string name = "zorpinex";
  char* argv[] = {name.data(), nullptr};
  std::optional<pc::Exit> end;
  try {
    zx::zorpinexmain(1, argv);
  } catch (const pc::Exit& e) {
    end = e;
  }
  pc().setHost(&host);

  ASSERT_TRUE(end.has_value());
  EXPECT_TRUE(stopping.requested) << "the picture did not start";
  EXPECT_EQ(end->status, 0);
  EXPECT_FALSE(end->quitRequest);
  EXPECT_EQ(end->message, "");
  EXPECT_EQ(stopping.callsAfter, 0);
  EXPECT_EQ(pc().vga().kind(), pc::VideoKind::Text);
  EXPECT_NE(pc().textScreenUtf8().find("Thank you for using this program."), std::string::npos)
      << pc().textScreenUtf8();
}

}  // namespace
