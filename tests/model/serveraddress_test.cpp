/*
 * Runs a table of server addresses through the address check: which are accepted, which host is
 * read from them and whether they send plain http to another computer. Two smaller tests cover the
 * warning text built for such an address and the recognition of loopback hosts, which get no
 * warning.
 */
#include "model/serveraddress.h"

#include <gtest/gtest.h>

#include <string>

namespace qm::model {
namespace {

// host is empty for refused addresses and for "builtin:", which is accepted without one. name
// becomes part of the test's name, so it must be unique and use only letters, digits and
// underscores.
struct AddressCase {
  std::string name;
  std::string address;
  bool accepted;
  std::string host;
  // True only for accepted http addresses whose host is not loopback; a refused address leaves it
  // false.
  bool unencryptedRemote;
  friend void PrintTo(const AddressCase& c, std::ostream* out) { *out << c.name; }
};

class ServerAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(ServerAddress, IsCheckedBeforeItIsStored) {
  const ServerAddressCheck check = checkServerAddress(GetParam().address);
  EXPECT_EQ(check.accepted, GetParam().accepted);
  EXPECT_EQ(check.host, GetParam().host);
  EXPECT_EQ(check.unencryptedRemote, GetParam().unencryptedRemote);
}

// The host comes back in its own case and without brackets: LocalHost:1629 gives LocalHost,
// [::1]:8000 gives ::1. Loopback is judged on the whole host, so 127.0.0.1.example.org counts as
// remote, and text before the @ is skipped, so user:pw@localhost gives localhost. The scheme must
// be lower case, "builtin:" must stand alone, and a colon after the host needs a valid port: 0,
// 65536, 80x and an empty port are refused.
INSTANTIATE_TEST_SUITE_P(
    Addresses, ServerAddress,
    ::testing::Values(
        AddressCase{"Builtin", "builtin:", true, "", false},
        AddressCase{"Https", "https://infer.example.org/api", true, "infer.example.org", false},
        AddressCase{"HttpsWithPortAndQuery", "https://a.example:8443?x=1", true, "a.example",
                    false},
        AddressCase{"HttpLoopback", "http://127.0.0.1:8000", true, "127.0.0.1", false},
        AddressCase{"HttpLoopbackRange", "http://127.8.9.10/", true, "127.8.9.10", false},
        AddressCase{"HttpLocalhost", "http://LocalHost:1629", true, "LocalHost", false},
        AddressCase{"HttpIpv6Loopback", "http://[::1]:8000/", true, "::1", false},
        AddressCase{"HttpElsewhere", "http://192.0.2.7:8000", true, "192.0.2.7", true},
        AddressCase{"HttpNamedHost", "http://infer.example.org", true, "infer.example.org", true},
        AddressCase{"HttpLookalikeLoopback", "http://127.0.0.1.example.org", true,
                    "127.0.0.1.example.org", true},
        AddressCase{"HttpCredentialsBeforeHost", "http://user:pw@localhost/", true, "localhost",
                    false},
        AddressCase{"Empty", "", false, "", false},
        AddressCase{"BuiltinWithMore", "builtin:2", false, "", false},
        AddressCase{"UpperCaseScheme", "HTTPS://example.org", false, "", false},
        AddressCase{"OtherScheme", "ftp://example.org", false, "", false},
        AddressCase{"FileScheme", "file:///etc/passwd", false, "", false},
        AddressCase{"NoScheme", "example.org", false, "", false},
        AddressCase{"NoHost", "https://", false, "", false},
        AddressCase{"NoHostBeforePath", "http:///infer", false, "", false},
        AddressCase{"OnlyAPort", "http://:8000", false, "", false},
        AddressCase{"OnlyDots", "http://../", false, "", false},
        AddressCase{"EmptyPort", "http://a:", false, "", false},
        AddressCase{"PortZero", "http://a:0", false, "", false},
        AddressCase{"PortTooLarge", "http://a:65536", false, "", false},
        AddressCase{"PortNotANumber", "http://a:80x", false, "", false},
        AddressCase{"Space", "http://a b", false, "", false},
        AddressCase{"LineBreak", "https://a\n.example", false, "", false},
        AddressCase{"UnclosedBracket", "http://[::1", false, "", false},
        AddressCase{"BracketedName", "http://[example]/", false, "", false},
        AddressCase{"BadHostCharacter", "http://a<b>/", false, "", false}),
    [](const auto& testCase) { return testCase.param.name; });

TEST(ServerAddressWarning, NamesTheFieldOnlyForPlainHttpToAnotherComputer) {
  EXPECT_EQ(serverAddressWarning("Server URL", "http://192.0.2.7"),
            "Server URL uses plain http to another computer: what is sent to it is not encrypted");
  EXPECT_EQ(serverAddressWarning("Server URL", "http://localhost:8000"), "");
  EXPECT_EQ(serverAddressWarning("Server URL", "https://192.0.2.7"), "");
  // A refused address also gives an empty text, so an empty result does not mean that the address
  // is accepted; checkServerAddress tells that.
  EXPECT_EQ(serverAddressWarning("Server URL", "ftp://192.0.2.7"), "") << "refused, not warned";
  EXPECT_EQ(serverAddressWarning("Server URL", ""), "");
}

TEST(LoopbackHost, CoversTheLoopbackNamesAndRange) {
  for (const char* host : {"localhost", "localhost.", "127.0.0.1", "127.255.255.254", "::1"}) {
    EXPECT_TRUE(isLoopbackHost(host)) << host;
  }
  for (const char* host :
       {"", "128.0.0.1", "127.0.0", "127.0.0.256", "10.0.0.1", "localhost.org", "0.0.0.0", "::2"}) {
    EXPECT_FALSE(isLoopbackHost(host)) << host;
  }
}

}  // namespace
}  // namespace qm::model
