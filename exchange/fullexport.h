#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "data/rowjson.h"
#include "model/datetime.h"

namespace qm::data {
class AppDatabase;
}
namespace qm::model {
class BackgroundWork;
}

namespace qm::services {
class AppLocalizations;
class Clipboard;
}  // namespace qm::services

namespace qm::exchange {

// One key of the export document: a table's rows as row objects, in the order a plain read of
// the table gives them. A stored row the program cannot read (a text where its order key or its
// date belongs) has no row object the import could take; it is counted instead.
struct ExportSection {
  std::string_view key;
  std::vector<data::RowJson> rows;
  std::size_t leftOut = 0;
};

// The whole-data export document: the seven keys in their fixed order.
using ExportDocument = std::vector<ExportSection>;

// The document keys with their tables, in document order.
struct ExportKey {
  std::string_view key;
  std::string_view table;
};
const std::vector<ExportKey>& exportKeys();

// Reads the seven tables in document order, every row through toExportRow, all in one
// transaction so the document is one state of the data (a write between two reads could
// otherwise leave a task pointing to a plan the document does not hold).
ExportDocument exportAllData(data::AppDatabase& database);

// A row's column map as the document writes it, changed in place: UUIDs become their base64
// text, the sync status its name; a task row loses "notification_id".
void toExportRow(data::RowJson& row, std::string_view table);

// The document as JSON text indented by two spaces, one member or element per line, ": " after
// each key and "[]" for an empty array: the same text as nlohmann's dump(2) of the document.
// A stored text that is not UTF-8 fails as dump() fails.
std::string exportText(const ExportDocument& document);

// Large exports go to a file, smaller ones to the clipboard.
inline constexpr std::size_t kExportFileThreshold = 102400;
// The length of UTF-8 text in UTF-16 code units (what the user's clipboard counts).
std::size_t utf16Length(std::string_view utf8);
// Whether the text is long enough to go to a file instead of the clipboard.
bool exportGoesToFile(std::string_view text);

// "quillmor_export_" + the local time in ISO form with ":" and "." as "-" + ".json".
std::string exportFileName(const model::DateTime& localNow);

// Where the desktop keeps downloaded files, none when it names none. The composition root gives
// the platform's answer.
using DownloadsFolder = std::function<std::optional<std::filesystem::path>()>;

// What became of a save: the file's path, or the folder it was meant for with the reason it
// could not be written there (an empty folder when the desktop named none).
struct ExportSave {
  std::optional<std::string> path;
  std::filesystem::path folder;
  std::error_code error;
  explicit operator bool() const { return path.has_value(); }
};

// Writes the text to folder/name, creating the folder and its parents when missing. The text
// goes to a temporary file in the same folder first, flushed and then renamed, so the named
// file is whole or absent. Gives the path, or the reason (nothing left behind).
ExportSave writeExportFile(const std::filesystem::path& folder, const std::string& name,
                           std::string_view text);

using SaveExportFile = std::function<ExportSave(std::string_view text)>;
// writeExportFile into the downloads folder (asked at each save) under exportFileName(now).
SaveExportFile saveExportFileIn(DownloadsFolder downloads);
// writeExportFile into `folder` under `name`, both found beforehand: a save off the window's
// thread asks the desktop nothing.
SaveExportFile saveExportFileAs(std::optional<std::filesystem::path> folder, std::string name);

// The snackbar's reason for a failed save in the active language: which folder and why.
std::string exportSaveFailureText(const services::AppLocalizations& texts,
                                  const ExportSave& failure);

// The line that says how many rows of which kind could not be read and were left out of the
// document, in the active language; none when every row is in it.
std::optional<std::string> leftOutLine(const services::AppLocalizations& texts,
                                       const ExportDocument& document);

// What an export read and saved, before the clipboard (which belongs to the window's thread)
// takes a smaller text: the snackbar's lines, and the text for the clipboard when it goes there.
struct PreparedExport {
  std::vector<std::string> lines;
  std::optional<std::string> clipboardText;
};
// Reads, writes the text, and saves a large one to a file; never throws: a failure is one line
// "Error: ..." and a failed save never falls back to the clipboard.
PreparedExport prepareFullExport(data::AppDatabase& database,
                                 const services::AppLocalizations& texts,
                                 const SaveExportFile& save);
// Puts a smaller text on the clipboard; gives the snackbar's lines (a failure: "Error: ...").
std::vector<std::string> finishFullExport(PreparedExport prepared, services::Clipboard& clipboard,
                                          const services::AppLocalizations& texts);

// The "Full Export" action after the busy mark: exports, then saves a large text to a file or
// puts a smaller one on the clipboard. Gives the snackbar's lines in the active language, the
// rows left out last; a failure is one line "Error: ..." and a failed save never falls back to
// the clipboard.
std::vector<std::string> runFullExport(data::AppDatabase& database, services::Clipboard& clipboard,
                                       const services::AppLocalizations& texts,
                                       const SaveExportFile& save);

// The same off the window's thread, as the settings page runs it: a profile of years exports
// for seconds. The work reads over a connection of its own in one read transaction (the
// window's writes go on meanwhile, unseen by it) and saves a large text with `save` there; then,
// on the window's thread, a smaller text goes to the clipboard and `done` gets the lines. `save`
// runs off the window's thread, so it must not ask the desktop anything (name its folder and
// file first). The database, the clipboard and the texts outlive the work. Throws
// std::logic_error for a database without a file of its own.
void runFullExportOffThread(data::AppDatabase& database, model::BackgroundWork& background,
                            services::Clipboard& clipboard, const services::AppLocalizations& texts,
                            SaveExportFile save,
                            std::function<void(std::vector<std::string> lines)> done);

}  // namespace qm::exchange
