#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qm::app {

// One package the program is built from, as the licences pages list it.
struct PackageRecord {
  std::string name;
  std::string description;
  std::vector<std::string> authors;
  bool isMarkdown = false;
  // Part of the toolkit's own kit (the Qt modules, listed once as Qt): never listed.
  bool isSdk = false;
  std::vector<std::string> dependencies;
  std::vector<std::string> devDependencies;
  std::optional<std::string> homepage;
  std::optional<std::string> repository;
  std::optional<std::string> version;
  std::optional<std::string> license;
  std::vector<std::string> spdxIdentifiers;

  friend bool operator==(const PackageRecord&, const PackageRecord&) = default;
};

// Reads a manifest: {"packages": [...]} with the fields of PackageRecord, the licence text named
// by "licenseFile" and given by readText. Empty texts and a missing licence file give none.
// Throws std::runtime_error naming what is wrong with a manifest that cannot be read.
std::vector<PackageRecord> parsePackageTable(
    const QByteArray& manifest,
    const std::function<std::optional<QByteArray>(const QString&)>& readText);

// The table built into the program (a Qt resource made from app/licenses when it is built),
// read once on first use.
const std::vector<PackageRecord>& packageTable();

// What the licences page lists: the packages that are not of the toolkit's own kit, sorted by
// name with the ASCII letters compared in lower case (other characters as they are).
std::vector<PackageRecord> listedPackages(const std::vector<PackageRecord>& table);
bool lessByName(const std::string& a, const std::string& b);

// The subtitle of a listed package: the version when there is one, then the SPDX
// identifiers, joined by " · ".
std::string packageSubtitle(const PackageRecord& package);

}  // namespace qm::app
