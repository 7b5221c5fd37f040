#pragma once

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "exchange/importwork.h"
#include "model/jsonread.h"

namespace qm::data {
class AppDatabase;
}

namespace qm::engine {
class ReminderScheduler;
}

namespace qm::services {
class AppLocalizations;
}

namespace qm::exchange {

// A document that cannot be imported, with the reason ("planInfos[3]: ..."); shown after
// "Import failed: ".
class ImportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes a whole-data export document. Every row of every key is read and checked first; then
// all of them are written in one transaction, so the import lands whole or changes nothing.
// Rows are inserted, or overwrite the stored row of the same uuid; day records merge on their
// date and zone (a day already generated stays generated) and order rows on their item, and an
// imported task left without an order row gets one under its own seq. The plan and account
// limits hold for the data as it stands after the import. After the commit the reminders of
// overwritten tasks are cancelled and the imported tasks' reminders scheduled, when `reminders`
// is given. Throws model::FormatException for a time text that is not a decimal integer or a
// UUID text that is not base64, a std::runtime_error naming the field of a text value longer
// than 100,000 characters (nothing is written then), ImportError for any other fault of the
// document, and what the database throws.
void importAllData(data::AppDatabase& database, const model::Json& document,
                   engine::ReminderScheduler* reminders = nullptr);

// The same from the document's text, which is read without the parsed document: the parser hands
// over one row object at a time to the row readers, so the import takes the text and its rows in
// memory, not a document several times the text. The outcome and the first failure are those of
// importAllData over the parsed text (a key given twice counts once, its last value); text that
// is not JSON throws model::FormatException.
void importAllDataFromText(data::AppDatabase& database, std::string_view text,
                           engine::ReminderScheduler* reminders = nullptr);

// The import page's callback: "" for an empty text, "success" once the document is imported,
// else "Invalid JSON format" for text that is not JSON (or a format error inside it) and
// "Import failed: " + the reason for anything else (not UTF-8, nested too deep, out of memory),
// in the active language. Any size is read that memory holds: the program's bounds do not bound
// a profile's tasks, so no cap would take every export it writes.
std::string fullImportFromText(data::AppDatabase& database, const services::AppLocalizations& texts,
                               std::string_view text,
                               engine::ReminderScheduler* reminders = nullptr);

// The same over the text of a file: "Cannot read the file: ..." or "The file is not UTF-8 text"
// when it cannot be read as text.
std::string fullImportFromFile(data::AppDatabase& database, const services::AppLocalizations& texts,
                               const std::filesystem::path& file,
                               engine::ReminderScheduler* reminders = nullptr);

// The import page's callbacks of a pasted text and of a picked file, each reading and storing
// off the window's thread (runImportOffThread), the file read there too. The texts must outlive
// the callbacks.
ImportCallback fullImportCallback(const ImportWork& work, const services::AppLocalizations& texts);
FileImportCallback fullImportFileCallback(const ImportWork& work,
                                          const services::AppLocalizations& texts);

}  // namespace qm::exchange
