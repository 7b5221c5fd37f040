/*
 * Checks how the row with identity 'me', the app's own device, moves between client ids when one
 * is saved. A new database already holds three server rows, so the total counts below are those
 * three plus the rows a test adds. States that saving would not leave behind are inserted
 * directly.
 */
#include "data/devicesdao.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/errors.h"
#include "tests/data/daotestdatabase.h"

namespace qm::data {
namespace {

using ::testing::UnorderedElementsAre;

class DevicesDaoTest : public test::DaoTest {
 protected:
  std::vector<std::string> namedIdentities() {
    std::vector<std::string> out;
    for (const Device& device : dao.getNamedDevices()) {
      out.push_back(device.identity);
    }
    return out;
  }

  // Inserts past the DAO, so a test can set up two rows marked 'me'. The fixed lastUploadAt of
  // 1234 shows whether a takeover keeps the stored value.
  void storeDevice(const std::string& appId, const std::string& name, const std::string& identity,
                   const std::string& uri) {
    db.insert(db.devices(),
              DevicesCompanion::insert(appId, name,
                                       {.identity = identity, .uri = uri, .lastUploadAt = 1234}));
  }

  // A plain count, because getSelf throws when two rows carry the identity.
  std::int64_t meRows() { return count("SELECT COUNT(*) FROM devices WHERE identity = 'me'"); }

  DevicesDao dao{db};
};

TEST_F(DevicesDaoTest, ANewDatabaseHasTheThreeServersAndNoOwnRow) {
  EXPECT_FALSE(dao.getSelf());
  EXPECT_THAT(namedIdentities(),
              UnorderedElementsAre("inferServer", "accountServer", "syncServer"));
  EXPECT_EQ(dao.getSyncServer()->uri, "http://localhost:25842");
  EXPECT_EQ(dao.getAccountServer()->uri, "http://localhost:1629");
  EXPECT_EQ(dao.getByIdentity("inferServer")->appId, "rpraepfnj4");
  EXPECT_FALSE(dao.getByIdentity(""));
}

TEST_F(DevicesDaoTest, SavingANewClientIdWithoutAnOwnRowInsertsOne) {
  dao.saveSelfClientId("client-1");
  const Device self = dao.getSelf().value();
  EXPECT_EQ(self.appId, "client-1");
  EXPECT_EQ(self.name, "");
  EXPECT_EQ(self.uri, "");
  EXPECT_EQ(self.createdAt, startTime().millisSinceEpoch());
  EXPECT_FALSE(self.lastUploadAt);
  EXPECT_EQ(count("SELECT COUNT(*) FROM devices"), 4);
}

TEST_F(DevicesDaoTest, SavingADifferentClientIdKeepsTheOldRowWithoutItsIdentity) {
  dao.saveSelfClientId("client-1");
  dao.saveSelfClientId("client-2");
  EXPECT_EQ(dao.getSelf()->appId, "client-2");
  EXPECT_EQ(meRows(), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM devices WHERE app_id = 'client-1' AND identity = ''"), 1);
}

TEST_F(DevicesDaoTest, SavingAKnownClientIdTakesOverItsRow) {
  storeDevice("client-1", "old laptop", "", "http://laptop");
  const std::int64_t id = count("SELECT id FROM devices WHERE app_id = 'client-1'");
  dao.saveSelfClientId("client-2");

  // client-1 exists here with an empty identity, so its row must become the own row again without
  // a second insert: 3 servers and 2 clients stay 5 rows. Name and uri are emptied, while id and
  // lastUploadAt survive.
  dao.saveSelfClientId("client-1");
  const Device self = dao.getSelf().value();
  EXPECT_EQ(self.id, id);
  EXPECT_EQ(self.appId, "client-1");
  EXPECT_EQ(self.name, "");
  EXPECT_EQ(self.uri, "");
  EXPECT_EQ(self.lastUploadAt, 1234);
  EXPECT_EQ(meRows(), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM devices"), 5);
}

TEST_F(DevicesDaoTest, SavingClearsEveryOtherOwnRowAndAFailureKeepsTheOldOne) {
  // A damaged table with two own rows ends with one.
  storeDevice("a", "A", "me", "");
  storeDevice("b", "B", "me", "");
  EXPECT_THROW(dao.getSelf(), model::StateError);
  dao.saveSelfClientId("b");
  EXPECT_EQ(dao.getSelf()->appId, "b");

  // With the insert of 'c' failing, 'b' must still be marked 'me': clearing the old own row and
  // adding the new one succeed or fail together.
  failInsertsWhen("devices", "NEW.app_id = 'c'");
  EXPECT_ANY_THROW(dao.saveSelfClientId("c"));
  EXPECT_EQ(dao.getSelf()->appId, "b");
  EXPECT_EQ(dao.getSelf()->name, "");
}

}  // namespace
}  // namespace qm::data
