/*
 * Checks how a connection string is split into keys and values, and how it is rebuilt without one
 * of its keys. Each test passes literal texts to ConnectionString::Parse, then asks the result
 * through Find, TextWithout or Keys, or inspects the RuntimeError that Parse threw. No database is
 * opened and no state is shared, so cases can be added to the tables in any order. Error texts
 * matter as much as numbers here, because they may repeat the input but must not reveal a
 * password.
 */
#include "platform/ado/connection_string.h"

#include <gtest/gtest.h>

#include "platform/ado/ado_error.h"
#include "platform/basic/runtime_error.h"

namespace kq::ado {
namespace {

// A null expected value and an empty one mean different things: Data Source="" is present with an
// empty value, while a text without the key gives no value at all.
struct FindCase {
  const char* text;
  const char* key;
  const char* expected;  // nullptr: the key is absent
};

// Blanks around a key are ignored but those inside it count, so "DataSource" does not answer a
// search for "Data Source".
TEST(ConnectionStringTest, FindsValuesAsTheHostWritesThem) {
  const FindCase cases[] = {
      {"Provider=SQLite;Data Source=/srv/kq.db", "Data Source", "/srv/kq.db"},
      {"Provider=SQLite;Data Source=/srv/kq.db", "Provider", "SQLite"},
      // Keys ignore letter case and blanks around them; values lose their outer blanks.
      {"  provider = SQLite ; DATA SOURCE =  /srv/kq.db  ", "Data Source", "/srv/kq.db"},
      {"  provider = SQLite ; DATA SOURCE =  /srv/kq.db  ", "PROVIDER", "SQLite"},
      {"Provider=SQLite;Data Source=/srv/kq.db", "  data source  ", "/srv/kq.db"},
      // Quotes keep blanks and ";" and stand for themselves when doubled.
      {"Provider=SQLite;Data Source=\"/srv/host db;2024.db\"", "Data Source",
       "/srv/host db;2024.db"},
      {"Data Source = '/srv/it''s.db' ;Provider=SQLite", "Data Source", "/srv/it's.db"},
      {"Data Source=\"a\"\"b\"", "Data Source", "a\"b"},
      {"Data Source=\"\"", "Data Source", ""},
      // A quote inside an unquoted value is an ordinary character.
      {"Data Source=/srv/it's.db", "Data Source", "/srv/it's.db"},
      // "=" after the first belongs to the value.
      {"Extended Properties=a=b;Provider=SQLite", "Extended Properties", "a=b"},
      // Empty entries are skipped; a repeated key keeps its last value.
      {";;Provider=SQLite;;Data Source=x;", "Data Source", "x"},
      {"Provider=Other;Provider=SQLite", "Provider", "SQLite"},
      {"Provider=SQLite", "Data Source", nullptr},
      {"", "Provider", nullptr},
      {"DataSource=x", "Data Source", nullptr},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.key);
    const auto value = ConnectionString::Parse(c.text).Find(c.key);
    if (c.expected) {
      // An assertion, because the next line dereferences the optional.
      ASSERT_TRUE(value.has_value());
      EXPECT_EQ(*value, c.expected);
    } else {
      EXPECT_FALSE(value.has_value());
    }
  }
}

TEST(ConnectionStringTest, RefusesEntriesItCannotReadAndSaysWhich) {
  // Only the kind of quote that opened a value can close it, so a value opened with ' and ended
  // with " is still open at the end of the text.
  const std::pair<const char*, const char*> cases[] = {
      {"Provider=SQLite;kq.db", "'kq.db' has no '='"},
      {"Provider=SQLite;=kq.db", "no key"},
      {"Data Source=\"/srv/kq.db", "no closing quote"},
      {"Data Source='/srv/kq.db\"", "no closing quote"},
      {"Data Source=\"/srv/kq.db\" x;Provider=SQLite",
       "text follows the quoted value of 'Data Source'"},
  };
  for (const auto& [text, what] : cases) {
    SCOPED_TRACE(text);
    try {
      ConnectionString::Parse(text);
      ADD_FAILURE() << "accepted";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), AdoError::kOpenFailed);
      EXPECT_NE(e.description().find(what), std::string::npos) << e.description();
      // The whole input is repeated in the message. That holds for these texts, which have no
      // password; the last test covers those that do.
      EXPECT_NE(e.description().find(text), std::string::npos) << e.description();
    }
  }
}

TEST(ConnectionStringTest, DropsOneKeyAndKeepsTheRestAsWritten) {
  // An entry is removed together with its blanks and the ";" after it. In
  // "Password=x;Provider=MariaDB;password=y" both passwords go, but the ";" before the last one
  // belongs to the Provider entry and stays.
  const std::pair<const char*, const char*> cases[] = {
      {"Provider=MariaDB;Server=db;Password=pw;Database=kq", "Provider=MariaDB;Server=db;Database=kq"},
      {"Provider=MariaDB; PASSWORD = \"a;b\"\"c\" ;Database=kq", "Provider=MariaDB;Database=kq"},
      {"Password=x;Provider=MariaDB;password=y", "Provider=MariaDB;"},
      {"Provider=MariaDB;Server=db;Password=pw", "Provider=MariaDB;Server=db;"},
      {"Provider=SQLite;Data Source=/srv/kq.db", "Provider=SQLite;Data Source=/srv/kq.db"},
      {"Provider=MariaDB;Passwords=kept", "Provider=MariaDB;Passwords=kept"},
  };
  for (const auto& [text, kept] : cases) {
    SCOPED_TRACE(text);
    const auto parts = ConnectionString::Parse(text);
    EXPECT_EQ(parts.TextWithout("Password"), kept);
    // Reading the result again shows that it is still well formed. Cutting the quoted "a;b" at its
    // inner semicolon would leave a fragment behind that Parse refuses.
    EXPECT_EQ(ConnectionString::Parse(kept).Find("Password"), std::nullopt);
  }
  // Keys come back in the order and letter case they were written in, without outer blanks. The
  // empty entry is left out, but the repeated "a" is listed twice.
  EXPECT_EQ(ConnectionString::Parse(" a=1;;B = 2 ;a=3").Keys(),
            (std::vector<std::string>{"a", "B", "a"}));
}

TEST(ConnectionStringTest, AnUnreadableTextWithAPasswordIsNotRepeated) {
  // In the first text the unquoted ";" ends the password at "se" and leaves "cret" as an entry
  // without "=". A message naming the bad entry would give away half of the password.
  const char* cases[] = {"Provider=MariaDB;Password=se;cret;Database=kq",
                         "Provider=MariaDB;Password=\"secret", "PASSWORD='secret' x"};
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    try {
      ConnectionString::Parse(text);
      ADD_FAILURE() << "accepted";
    } catch (const RuntimeError& e) {
      EXPECT_EQ(e.number(), AdoError::kOpenFailed);
      // All three texts contain "cret", so this one search catches the full password as well as
      // its second half.
      EXPECT_EQ(e.description().find("cret"), std::string::npos) << e.description();
      EXPECT_NE(e.description().find("not shown"), std::string::npos) << e.description();
    }
  }
}

}  // namespace
}  // namespace kq::ado
