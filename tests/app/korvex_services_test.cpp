/*
 * Checks which status screen KorvexServices picks: a TextStatusScreen for the full build on a
 * terminal, and in the other cases a screen that stays undrawn and sends nothing. Each case sets
 * up the fake terminal before the services are built on it.
 */
#include "app/korvex_services.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fake_platform.h"

namespace {

struct ScreenChoiceCase {
  const char* name;
  bool full_build;
  bool terminal;
  bool text_screen;
};

class KorvexServicesTest : public ::testing::TestWithParam<ScreenChoiceCase> {};

TEST_P(KorvexServicesTest, FullBuildDrawsOnlyOnATerminal) {
  const ScreenChoiceCase& c = GetParam();
  FakePlatform platform;
  platform.SetTerminal(c.terminal, true);
  KorvexServices services(platform, c.full_build);
  // A dynamic_cast of a pointer gives null for another type instead of throwing, so the comparison
  // yields the expected flag directly.
  EXPECT_EQ(dynamic_cast<TextStatusScreen*>(&services.screen()) != nullptr, c.text_screen);
  // A screen that is never drawn sends nothing, so a pipe gets no escapes.
  if (!c.text_screen) {
    services.screen().Draw();
    services.screen().AreaLine("area");
    EXPECT_FALSE(services.screen().drawn());
    EXPECT_EQ(platform.stdout_text(), "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KorvexServicesTest,
    ::testing::Values(ScreenChoiceCase{"FullBuildOnATerminal", true, true, true},
                      ScreenChoiceCase{"FullBuildOnAPipe", true, false, false},
                      ScreenChoiceCase{"PlainBuildOnATerminal", false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
