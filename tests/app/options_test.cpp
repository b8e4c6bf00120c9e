/*
 * Checks how ParseOptions turns an argument list into options or an error text, and that the usage
 * text describes two of the folder options. Success is a filled result; failure is an empty result
 * with the reason in err.
 */
#include "app/client/options.h"

#include <gtest/gtest.h>

TEST(RunnerOptionsTest, ParsesEveryOption) {
  std::string err;
  auto o = ParseOptions({"--settings", "s.json", "--content", "c", "--data", "d", "--device", "p.json",
                         "--frames", "600", "--clock", "manual"},
                        err);
  // Ends the test here on failure, because the lines below dereference the result.
  ASSERT_TRUE(o) << err;
  EXPECT_EQ(o->settings_path, "s.json");
  EXPECT_EQ(o->content_dir, "c");
  EXPECT_EQ(o->data_dir, "d");
  EXPECT_EQ(o->device_profile, "p.json");
  EXPECT_EQ(o->frames, 600);
  EXPECT_TRUE(o->manual_clock);
  // No arguments at all is valid and shows the defaults.
  auto d = ParseOptions({}, err);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->frames, -1);
  EXPECT_FALSE(d->manual_clock);
}

TEST(RunnerOptionsTest, RejectsBadOptionsWithAClearMessage) {
  struct Case {
    std::vector<std::string> args;
    // Only a part of the error, so a row may give just its beginning, as the one for 99999999999,
    // a number too large for a 32-bit int, does.
    const char* message;
  } cases[] = {
      {{"--frames"}, "option --frames needs a value"},
      {{"--frames", "-3"}, "--frames needs a whole number of frames, got \"-3\""},
      {{"--frames", "12x"}, "--frames needs a whole number of frames, got \"12x\""},
      {{"--frames", "99999999999"}, "--frames needs a whole number"},
      {{"--clock", "fast"}, "--clock is real or manual, got \"fast\""},
      {{"--script-heap", "0"}, "--script-heap needs a size in MB, got \"0\""},
      {{"--script-heap", "64k"}, "--script-heap needs a size in MB, got \"64k\""},
      {{"--bogus"}, "unknown option --bogus"},
      {{"--settings", ""}, "option --settings needs a value"},
  };
  for (auto& c : cases) {
    // Fresh for each case, so a message left by an earlier one cannot satisfy the search.
    std::string err;
    EXPECT_FALSE(ParseOptions(c.args, err));
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
}

TEST(RunnerOptionsTest, UsageSaysWhichFolderContentNames) {
  EXPECT_NE(UsageText().find("--content DIR     folder that holds the content package folder Main/"),
            std::string::npos);
}

TEST(RunnerOptionsTest, BuiltinFolderIsAnOption) {
  std::string err;
  auto o = ParseOptions({"--builtin", "b"}, err);
  ASSERT_TRUE(o) << err;
  EXPECT_EQ(o->builtin_dir, "b");
  EXPECT_TRUE(ParseOptions({}, err)->builtin_dir.empty()) << "the runner fills in the sample's";
  EXPECT_NE(UsageText().find("--builtin DIR"), std::string::npos);
}
