/*
 * Opens the database on a scheduler that runs nothing; only the constructor with a notice turns on
 * background storing.
 */
#include "data/storeconnection.h"

#include <utility>

namespace qm::data {

StoreConnection::StoreConnection(std::filesystem::path file, Database::StoreNotice notice)
    : m_database(std::move(file), m_turns) {
  m_database.storeInBackground(std::move(notice));
}

StoreConnection::StoreConnection(std::filesystem::path file)
    : m_database(std::move(file), m_turns) {}

}  // namespace qm::data
