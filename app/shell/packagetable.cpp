/*
 * Turns a JSON manifest into package records and prepares them for display. packageTable reads the
 * manifest from the Qt resources and passes it to parsePackageTable together with the same reader,
 * which then fetches the licence texts. listedPackages filters and sorts a copy, so the shared
 * table keeps the manifest's order. Structural errors throw, while missing optional fields just
 * stay empty.
 */
#include "app/shell/packagetable.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <algorithm>
#include <stdexcept>

namespace qm::app {
namespace {

constexpr const char* kResourceFolder = ":/licenses/";

std::string text(const QJsonValue& value) {
  return value.toString().toStdString();
}

// A missing key, a value that is not a string and an empty string all give nullopt, so a caller
// that finds a value never has to test it for emptiness.
std::optional<std::string> optionalText(const QJsonObject& object, const char* key) {
  const QJsonValue value = object.value(QLatin1String(key));
  if (!value.isString() || value.toString().isEmpty()) {
    return std::nullopt;
  }
  return text(value);
}

// A missing key or a value that is not an array gives an empty list. An item that is not a string
// is kept as an empty string, so the length matches the array's.
std::vector<std::string> texts(const QJsonObject& object, const char* key) {
  std::vector<std::string> out;
  for (const QJsonValue& item : object.value(QLatin1String(key)).toArray()) {
    out.push_back(text(item));
  }
  return out;
}

char lowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::vector<PackageRecord> parsePackageTable(
    const QByteArray& manifest,
    const std::function<std::optional<QByteArray>(const QString&)>& readText) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(manifest, &error);
  if (error.error != QJsonParseError::NoError) {
    throw std::runtime_error("The package table is not JSON: " + error.errorString().toStdString());
  }
  // If the top level is not an object, object() is empty and the lookup ends in the error below.
  const QJsonValue packages = document.object().value(QLatin1String("packages"));
  if (!packages.isArray()) {
    throw std::runtime_error("The package table has no list of packages");
  }
  std::vector<PackageRecord> table;
  for (const QJsonValue& item : packages.toArray()) {
    // An item that is not an object becomes an empty one and fails the name check. One nameless
    // package rejects the whole table.
    const QJsonObject object = item.toObject();
    PackageRecord record;
    record.name = text(object.value(QLatin1String("name")));
    if (record.name.empty()) {
      throw std::runtime_error("A package of the table has no name");
    }
    record.description = text(object.value(QLatin1String("description")));
    record.authors = texts(object, "authors");
    record.isMarkdown = object.value(QLatin1String("isMarkdown")).toBool();
    record.isSdk = object.value(QLatin1String("isSdk")).toBool();
    record.dependencies = texts(object, "dependencies");
    record.devDependencies = texts(object, "devDependencies");
    record.homepage = optionalText(object, "homepage");
    record.repository = optionalText(object, "repository");
    record.version = optionalText(object, "version");
    // The licence stays unset when no file is named, when readText finds none, or when the text is
    // empty; none of these is an error.
    if (const auto file = optionalText(object, "licenseFile")) {
      if (const std::optional<QByteArray> licence = readText(QString::fromStdString(*file))) {
        if (!licence->isEmpty()) {
          record.license = licence->toStdString();
        }
      }
    }
    record.spdxIdentifiers = texts(object, "spdxIdentifiers");
    table.push_back(std::move(record));
  }
  return table;
}

const std::vector<PackageRecord>& packageTable() {
  // A static local is initialised once, even with several threads calling. If the lambda throws,
  // nothing is kept and the next call tries again.
  static const std::vector<PackageRecord> table = [] {
    const auto read = [](const QString& name) -> std::optional<QByteArray> {
      QFile file(QLatin1String(kResourceFolder) + name);
      if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
      }
      return file.readAll();
    };
    const std::optional<QByteArray> manifest = read(QStringLiteral("licenses.json"));
    if (!manifest) {
      throw std::runtime_error("The package table is not built into the program");
    }
    return parsePackageTable(*manifest, read);
  }();
  return table;
}

bool lessByName(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    // Plain char may be signed, which would put UTF-8 bytes before the letters. As unsigned, the
    // byte 0xC3 is 195 and sorts after 'z', which is 122.
    return static_cast<unsigned char>(lowerAscii(x)) < static_cast<unsigned char>(lowerAscii(y));
  });
}

std::vector<PackageRecord> listedPackages(const std::vector<PackageRecord>& table) {
  std::vector<PackageRecord> listed;
  std::copy_if(table.begin(), table.end(), std::back_inserter(listed),
               [](const PackageRecord& record) { return !record.isSdk; });
  // Names that differ only in ASCII case, such as "Foo" and "foo", compare equal; the stable sort
  // keeps them in table order.
  std::stable_sort(
      listed.begin(), listed.end(),
      [](const PackageRecord& a, const PackageRecord& b) { return lessByName(a.name, b.name); });
  return listed;
}

// Version "1.2" with MIT and Zlib gives "1.2 · MIT · Zlib"; without a version it gives "MIT ·
// Zlib", with no leading separator. With neither, the result is empty.
std::string packageSubtitle(const PackageRecord& package) {
  std::string out = package.version.value_or(std::string());
  for (const std::string& id : package.spdxIdentifiers) {
    if (!out.empty()) {
      out += " · ";
    }
    out += id;
  }
  return out;
}

}  // namespace qm::app
