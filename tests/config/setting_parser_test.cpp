#include "config/setting_parser.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fake_system.h"

namespace {

using config::YesNo;

TEST(SettingParser, GetSettingSplitsAtTheFirstEquals) {
  struct Case {
    const char* line;
    bool ok;
    const char* key;
    const char* value;
  };
  // The key loses its outer blanks and is upper-cased, while the value is only trimmed. Because
  // the split is at the first equals sign, "PARENTDIRNAME = a=b = c " yields the value "a=b = c".
  // An empty value is accepted, but an empty or blank key is not, and both outputs are then
  // expected to be empty.
  const Case cases[] = {
      {"color = yes", true, "COLOR", "yes"},
      {"LOGNAME=", true, "LOGNAME", ""},
      {"PARENTDIRNAME = a=b = c ", true, "PARENTDIRNAME", "a=b = c"},
      {"m\xE4x=Mixed Case", true, "M\xE4X", "Mixed Case"},  // only a..z are upper-cased
      {"COLOR", false, "", ""},
      {"=YES", false, "", ""},
      {"   = YES", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string key, value;
    EXPECT_EQ(config::GETSETTING(c.line, key, value), c.ok);
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(value, c.value);
  }
}

TEST(SettingParser, YesNoCheckKnowsOnlyYesAndNo) {
  // Case and outer blanks do not matter, but nothing shorter, longer or split counts as an answer.
  // The third result keeps "no answer" apart from a real NO, so the store can refuse
  // "STRUCTURED=Y" instead of reading it as NO.
  const std::pair<const char*, YesNo> cases[] = {
      {"YES", YesNo::yes}, {" yes ", YesNo::yes}, {"No", YesNo::no},
      {"", YesNo::none},   {"Y", YesNo::none},    {"TRUE", YesNo::none},
      {"1", YesNo::none},  {"YES!", YesNo::none}, {"N O", YesNo::none},
  };
  for (const auto& [text, want] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(config::YESNOCHECK(text), want);
  }
}

struct Targets {
  config::RunSettings state;
  config::Settings settings;
  std::optional<bool> color;  // the last COLOR answer

  bool set(std::string_view line) {
    const config::SettingLine answer = config::SETSETTING(line, state, settings);
    if (answer.color) color = answer.color;
    return answer.accepted;
  }

  // The field a key sets, as text, so one table can check every kind of field.
  std::string field(std::string_view key) const {
    const auto yes_no = [](bool b) { return std::string(b ? "YES" : "NO"); };
    const auto number = [](std::uint32_t n) { return std::to_string(n); };
    const config::Settings& s = settings;
    if (key == "LOGNAME") return state.LOGNAME;
    if (key == "DISPLEVELS") return state.DISPLEVELS;
    if (key == "LOGLEVELS") return state.LOGLEVELS;
    if (key == "FMAIL") return s.FMAIL;
    if (key == "CONCORD") return s.CONCORD;
    if (key == "DATABASE") return state.DATABASE;
    if (key == "AREATAGASNAME") return yes_no(s.AREATAGASNAME);
    if (key == "CONVERTORIGIN") return yes_no(s.CONVERTORIGIN);
    if (key == "STRUCTURED") return yes_no(s.STRUCTURED);
    if (key == "SORTDIR") return yes_no(s.SORTDIR);
    if (key == "KEEPBOARDNUMBERS") return yes_no(s.KEEPBOARDNUMBERS);
    if (key == "PARENTDIRGROUP") return s.PARENTDIRGROUP;
    if (key == "PARENTDIRNAME") return s.PARENTDIRNAME;
    if (key == "DIRGROUP") return s.DIRGROUP;
    if (key == "DIRRESERVE") return number(s.DIRRESERVE);
    if (key == "RESERVEAREAS") return number(s.RESERVEAREAS);
    // The empty text returned below would match a row that wants an empty value, so a key missing
    // from this chain has to fail the test by itself.
    ADD_FAILURE() << "no field " << key;
    return {};
  }
};

TEST(SettingParser, SetSettingStoresValuesAndRejectsBadOnes) {
  struct Case {
    const char* before = nullptr;  // applied first, or null
    const char* line;
    bool accepted;
    const char* key;
    const char* want;
  };
  const Case cases[] = {
      {.line = "LOGNAME=c:\\logs\\kv.log",
       .accepted = true,
       .key = "LOGNAME",
       .want = "c:\\logs\\kv.log"},
      {.before = "LOGNAME=X", .line = "LOGNAME=", .accepted = true, .key = "LOGNAME", .want = ""},
      {.line = "DISPLEVELS=!?", .accepted = true, .key = "DISPLEVELS", .want = "!?"},
      {.line = "DISPLEVELS=ABC", .accepted = false, .key = "DISPLEVELS", .want = "-+#?!"},
      {.line = "DISPLEVELS=! ?", .accepted = true, .key = "DISPLEVELS", .want = "! ?"},
      {.line = "DISPLEVELS=", .accepted = true, .key = "DISPLEVELS", .want = ""},
      {.before = "LOGLEVELS=!",
       .line = "LOGLEVELS=+ x",
       .accepted = false,
       .key = "LOGLEVELS",
       .want = "!"},
      {.line = "LOGLEVELS=+ $", .accepted = true, .key = "LOGLEVELS", .want = "+ $"},
      {.line = "FMAIL=d:\\fmail",
       .accepted = true,
       .key = "FMAIL",
       .want = "d:\\fmail\\"},  // the spelling as written,
      {.line = "FMAIL=D:", .accepted = true, .key = "FMAIL", .want = "D:"},
      {.line = "FMAIL=", .accepted = true, .key = "FMAIL", .want = ""},
      {.line = "FMAIL=/home/bbs/fmail",
       .accepted = true,
       .key = "FMAIL",
       .want = "/home/bbs/fmail/"},
      {.line = "concord=e:\\veldrun\\",
       .accepted = true,
       .key = "CONCORD",
       .want = "e:\\veldrun\\"},
      {.line = "DATABASE=/var/lib/korvalin",
       .accepted = true,
       .key = "DATABASE",
       .want = "/var/lib/korvalin/"},
      {.line = "database=data", .accepted = true, .key = "DATABASE", .want = "data/"},
      {.before = "DATABASE=d:\\db",
       .line = "DATABASE=",
       .accepted = true,
       .key = "DATABASE",
       .want = ""},  // back to the program directory
      {.line = "AREATAGASNAME=yes", .accepted = true, .key = "AREATAGASNAME", .want = "YES"},
      {.line = "CONVERTORIGIN=NO", .accepted = true, .key = "CONVERTORIGIN", .want = "NO"},
      {.line = "STRUCTURED=Y", .accepted = false, .key = "STRUCTURED", .want = "NO"},
      {.line = "SORTDIR=", .accepted = false, .key = "SORTDIR", .want = "YES"},
      {.line = "KEEPBOARDNUMBERS = Yes",
       .accepted = true,
       .key = "KEEPBOARDNUMBERS",
       .want = "YES"},
      {.line = "PARENTDIRGROUP=ABCDE", .accepted = true, .key = "PARENTDIRGROUP", .want = "ABC"},
      {.line = "PARENTDIRGROUP=", .accepted = true, .key = "PARENTDIRGROUP", .want = ""},
      {.line = "DIRGROUP=xy", .accepted = true, .key = "DIRGROUP", .want = "xy"},
      {.line = "DIRGROUP=Dirs", .accepted = true, .key = "DIRGROUP", .want = "Dir"},
      {.line = "PARENTDIRNAME=Up one level",
       .accepted = true,
       .key = "PARENTDIRNAME",
       .want = "Up one level"},
      {.line = "DIRRESERVE=100", .accepted = true, .key = "DIRRESERVE", .want = "100"},
      {.before = "DIRRESERVE=50",
       .line = "DIRRESERVE=150",
       .accepted = false,
       .key = "DIRRESERVE",
       .want = "0"},
      {.before = "DIRRESERVE=50",
       .line = "DIRRESERVE=-1",
       .accepted = false,
       .key = "DIRRESERVE",
       .want = "0"},
      {.before = "DIRRESERVE=50",
       .line = "DIRRESERVE=abc",
       .accepted = true,
       .key = "DIRRESERVE",
       .want = "0"},
      {.line = "DIRRESERVE=12.5 records",
       .accepted = true,
       .key = "DIRRESERVE",
       .want = "12"},  // a whole number of records
      {.line = "DIRRESERVE=100.5", .accepted = false, .key = "DIRRESERVE", .want = "0"},
      {.line = "RESERVEAREAS=5000", .accepted = true, .key = "RESERVEAREAS", .want = "5000"},
      {.before = "RESERVEAREAS=10",
       .line = "RESERVEAREAS=-3",
       .accepted = false,
       .key = "RESERVEAREAS",
       .want = "0"},
      {.line = "DIRRESERVE=-0", .accepted = true, .key = "DIRRESERVE", .want = "0"},
      {.before = "DIRRESERVE=50",
       .line = "DIRRESERVE=-0.5",
       .accepted = false,
       .key = "DIRRESERVE",
       .want = "0"},
      {.line = "DIRRESERVE=000000000000000000000000050",
       .accepted = true,
       .key = "DIRRESERVE",
       .want = "50"},
      // No board above 99,999 can be kept in the area database.
      {.line = "RESERVEAREAS=99999", .accepted = true, .key = "RESERVEAREAS", .want = "99999"},
      {.before = "RESERVEAREAS=10",
       .line = "RESERVEAREAS=100000",
       .accepted = false,
       .key = "RESERVEAREAS",
       .want = "0"},
      {.before = "RESERVEAREAS=10",
       .line = "RESERVEAREAS=99999.5",
       .accepted = false,
       .key = "RESERVEAREAS",
       .want = "0"},
      {.before = "RESERVEAREAS=10",
       .line = "RESERVEAREAS=99999999999999999999",
       .accepted = false,
       .key = "RESERVEAREAS",
       .want = "0"},
      {.line = "RESERVEAREAS=12abc", .accepted = true, .key = "RESERVEAREAS", .want = "12"},
      {.before = "STRUCTURED=YES",
       .line = "STRUCTURE=NO",
       .accepted = false,
       .key = "STRUCTURED",
       .want = "YES"},  // unknown key
      {.before = "STRUCTURED=YES",
       .line = "STRUCTURED",
       .accepted = false,
       .key = "STRUCTURED",
       .want = "YES"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Targets t;
    if (c.before) {
      ASSERT_TRUE(t.set(c.before));
    }
    EXPECT_EQ(t.set(c.line), c.accepted);
    EXPECT_EQ(t.field(c.key), c.want);
  }
}

TEST(SettingParser, LeadingWholeNumberKeepsTheWholePartWithinItsRange) {
  struct Case {
    std::string text;
    std::uint32_t largest;
    std::optional<std::uint32_t> want;
  };
  // No value means out of range. That is not the same as 0, which is the result for text without
  // leading digits, such as "x", "+5" or ".5".
  const std::optional<std::uint32_t> out_of_range;
  // The fraction is dropped from the result but still counts towards the range. With a largest
  // value of 31, "31.0" gives 31 while "31.5" is out of range, and "-.5" is below zero although
  // its whole part is 0. The number 18446744073709551617 is 2^64 + 1, which would wrap round to 1
  // in 64 bits and look valid.
  const Case cases[] = {
      {"3.7 NET", 31, 3},
      {"31", 31, 31},
      {"31.0", 31, 31},
      {"31.5", 31, out_of_range},
      {"32", 31, out_of_range},
      {"-1", 31, out_of_range},
      {"-0.0", 31, 0},
      {"-.5", 31, out_of_range},
      {"", 31, 0},
      {"-", 31, 0},
      {"x", 31, 0},
      {".5", 31, 0},
      {"+5", 31, 0},
      {"4294967295", 4294967295u, 4294967295u},
      {"4294967296", 4294967295u, out_of_range},
      {"18446744073709551617", 4294967295u, out_of_range},  // past 64 bits
      {std::string(400, '9'), 4294967295u, out_of_range},
  };
  for (const Case& c : cases) {
    // Keeps the trace readable for the row of 400 nines.
    SCOPED_TRACE(c.text.substr(0, 24));
    EXPECT_EQ(config::leading_whole_number(c.text, c.largest), c.want);
  }
}

TEST(SettingParser, AnUnknownKeyNearOnlyOneKnownKeyIsTakenForIt) {
  // A guess needs exactly one known key within two edits, where an edit inserts, deletes or
  // replaces one character. Swapped neighbours therefore cost two. A closer match does not win
  // over a farther one: COLORD is one edit from COLOR, but CONCORD is also within two, so there is
  // no guess.
  const std::pair<const char*, const char*> cases[] = {
      {"KEEPBOARDNUMBER", "KEEPBOARDNUMBERS"},  // a deletion
      {"COLOUR", "COLOR"},                      // an insertion
      {"DIRGRUOP", "DIRGROUP"},                 // two replacements
      {"KEEPBORDNUMBRS", "KEEPBOARDNUMBERS"},   // two deletions
      {"KEEPBRDNUMBRS", nullptr},               // three edits
      {"LISLEVELS", nullptr},                   // two from DISPLEVELS and from LOGLEVELS
      {"COLORD", nullptr},                      // one from COLOR, two from CONCORD
      {"STRUCTURED", nullptr},                  // a known key is no guess
      {"BOGUS", nullptr},
      {"F", nullptr},
  };
  for (const auto& [key, want] : cases) {
    SCOPED_TRACE(key);
    const std::optional<std::string_view> near = config::near_setting_key(key);
    if (want == nullptr) {
      EXPECT_EQ(near, std::nullopt);
    } else {
      EXPECT_EQ(near, std::optional<std::string_view>(want));
    }
  }
}

TEST(SettingParser, ColorGivesItsAnswerToTheCaller) {
  const std::tuple<const char*, bool, std::optional<bool>> cases[] = {
      {"COLOR=YES", true, true},
      {"color = no", true, false},
      {"COLOR=maybe", false, std::nullopt},
      {"LOGNAME=X", true, std::nullopt},
  };
  for (const auto& [line, accepted, color] : cases) {
    SCOPED_TRACE(line);
    Targets t;
    EXPECT_EQ(t.set(line), accepted);
    EXPECT_EQ(t.color, color);
  }
}

TEST(SettingParser, TransEnvExpandsReferencesAndConditions) {
  support::FakeSystemInfo info;
  // PAD has outer blanks that must be trimmed from its value, REF holds text that looks like a
  // reference, and " X" is a different variable from "X".
  info.environment = {{"OS", "OS2"},      {"TEMP", "C:\\TMP"}, {"X", "Y"},
                      {"PAD", "  v a  "}, {"REF", "%X%"},      {" X", "blank name"}};
  // A pair of percent signs encloses either a name, replaced by its value, or a condition with "="
  // or "#", which adds no text. A condition that fails ends the line there: in "A=%X%B%OS=DOS%C"
  // the X gives Y, B is copied, and OS is OS2 rather than DOS, so "A=YB" is the result. An empty
  // or blank name stands for one percent sign, and a sign without a partner is kept, which is why
  // "%%%" gives "%%".
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"LOGNAME=X.LOG", "LOGNAME=X.LOG"},
      {"%OS=OS2%LOGNAME=X.LOG", "LOGNAME=X.LOG"},
      {"%OS#OS2%LOGNAME=X.LOG", ""},
      {"%OS#DOS%LOGNAME=X.LOG", "LOGNAME=X.LOG"},
      {"%os=OS2%LOGNAME=X.LOG", ""},  // names are case-sensitive
      {"%OS=os2%LOGNAME=X.LOG", ""},  // so are the values
      {"% OS = OS2 %K=1", "K=1"},     // name and expected value are trimmed
      {"%UNSET=%K=1", "K=1"},         // an unset variable is empty
      {"%UNSET#%K=1", ""},
      {"A=%X%B%OS=DOS%C", "A=YB"},  // what came before a failed condition stays
      {"%OS=A=B%K", ""},            // the expected value is everything after the first "="
      {"LOGNAME=%TEMP%\\KORVALIN.LOG", "LOGNAME=C:\\TMP\\KORVALIN.LOG"},
      {"LOGNAME=%NOTSET%\\KORVALIN.LOG", "LOGNAME=\\KORVALIN.LOG"},
      {"%PAD%", "v a"},
      {"% X%", "blank name"},  // without a condition the blanks are part of the name
      {"%REF%", "%X%"},        // values are not expanded again
      {"A%%B", "A%B"},
      {"% %", "%"},
      {"100%", "100%"},
      {"%X%50%", "Y50%"},
      {"%X%%X%", "YY"},
      {"%%%", "%%"},
  };
  for (const auto& [line, want] : cases) {
    SCOPED_TRACE(line);
    EXPECT_EQ(config::TRANSENV(line, info), want);
  }
}

}  // namespace
