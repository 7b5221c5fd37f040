/*
 * Reads the stored tables into an in-memory document, renders that as JSON text, and delivers the
 * text to a file or to the clipboard according to its length. prepareFullExport does the reading,
 * rendering and file saving, and turns failures into a line for the user; finishFullExport does
 * the clipboard step. They are separate so that runFullExportOffThread can run the first as
 * background work and the second in its completion, while runFullExport simply calls both in turn.
 * Saving is passed in as a function that answers with an ExportSave, whose missing path means
 * failure.
 */
#include "exchange/fullexport.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <exception>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <system_error>
#include <type_traits>
#include <utility>
#include <variant>

#include "data/appdatabase.h"
#include "data/storeconnection.h"
#include "model/backgroundwork.h"
#include "model/enums.h"
#include "model/jsontext.h"
#include "model/logger.h"
#include "services/applocalizations.h"
#include "services/clipboard.h"
#include "services/errormessage.h"

namespace qm::exchange {
namespace {

// The column positions are looked up from the first row and reused for the rest, so the name
// lookup is paid once per table. An empty table calls the lambda not at all and gives a section
// with no rows.
template <class Table>
ExportSection readSection(data::AppDatabase& database, const Table&, std::string_view key) {
  // A plain read of the whole table: the rows in the order the table gives them.
  std::string sql = "SELECT * FROM \"";
  sql += Table::sqlName;
  sql += '"';
  ExportSection section{key, {}};
  std::vector<int> positions;
  database.forEach(sql, [&](const data::RowView& view) {
    // The empty vector doubles as the mark for "not resolved yet".
    if (positions.empty()) {
      positions = Table::resolve(view, std::nullopt);
    }
    std::optional<typename Table::Row> row = Table::tryMapResolved(view, positions);
    // An unreadable row is counted and the read goes on; leftOutLine later turns the count into
    // words.
    if (!row) {
      ++section.leftOut;
      return;
    }
    data::RowJson json = row->toJson();
    toExportRow(json, Table::sqlName);
    section.rows.push_back(std::move(json));
  });
  return section;
}

// The longest value, -9223372036854775808, takes 20 characters, so 24 are enough and the
// conversion's error code needs no check. to_chars writes no terminator, hence the append up to
// result.ptr.
void appendInteger(std::string& out, std::int64_t value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

// Dispatches on the exact type held, so a bool cannot be taken for an integer. Rows that went
// through toExportRow hold their UUIDs and sync status as strings already; the UUID and enum
// branches serve rows that did not. The last branch takes every remaining alternative as an enum,
// so a new kind of value needs a branch of its own unless enumName accepts it.
void appendValue(std::string& out, const data::RowJsonValue& value) {
  std::visit(
      [&](const auto& item) {
        using V = std::decay_t<decltype(item)>;
        if constexpr (std::is_same_v<V, std::nullptr_t>) {
          out += "null";
        } else if constexpr (std::is_same_v<V, bool>) {
          out += item ? "true" : "false";
        } else if constexpr (std::is_same_v<V, std::int64_t>) {
          appendInteger(out, item);
        } else if constexpr (std::is_same_v<V, double>) {
          // Rare; the library's shortest round-trip form keeps the text equal to dump()'s.
          out += model::Json(item).dump();
        } else if constexpr (std::is_same_v<V, std::string>) {
          // A stored text that is not UTF-8 (only another program writes one) is exported as
          // the program shows it, so that it never makes the backup fail.
          model::appendJsonStringReplacingInvalid(out, item);
        } else if constexpr (std::is_same_v<V, model::UuidBytes>) {
          model::appendJsonString(out, item.toJson());
        } else {
          model::appendJsonString(out, model::enumName(item));
        }
      },
      value);
}

std::string errorLine(const services::AppLocalizations& texts, std::string_view detail) {
  return texts.pick("错误", "Error") + ": " + std::string(detail);
}

// "3 task rows" / "3 行任务": what a section's rows are, with their count.
std::string rowCount(const services::AppLocalizations& texts, std::string_view key,
                     std::size_t count) {
  // The key must equal one from exportKeys(), since the lookup compares the text.
  struct Kind {
    std::string_view key;
    std::string_view chinese;
    std::string_view english;
  };
  static constexpr Kind kinds[] = {
      {"eventsInDay", "日期记录", "day record"},
      {"planCategories", "分类", "category"},
      {"taskProgressSituations", "进度账户", "progress account"},
      {"taskProgressLogs", "账户变更记录", "account log"},
      {"planInfos", "计划", "plan"},
      {"independentTasks", "任务", "task"},
      {"globalOrders", "排序记录", "order"},
  };
  // These words stay for a key the table does not list: 2 rows of it read "2 data rows".
  std::string_view chinese = "数据";
  std::string_view english = "data";
  for (const Kind& kind : kinds) {
    if (kind.key == key) {
      chinese = kind.chinese;
      english = kind.english;
    }
  }
  const std::string number = std::to_string(count);
  return texts.pick(number + " 行" + std::string(chinese),
                    number + " " + std::string(english) + (count == 1 ? " row" : " rows"));
}

}  // namespace

// exportAllData picks these entries by index, so the order here and the order of its reads must
// change together. The list is built on the first call and lives until the program ends, which
// keeps the returned reference valid.
const std::vector<ExportKey>& exportKeys() {
  static const std::vector<ExportKey> keys{
      {"eventsInDay", data::EventsInDay::sqlName},
      {"planCategories", data::PlanCategories::sqlName},
      {"taskProgressSituations", data::TaskProgressSituations::sqlName},
      {"taskProgressLogs", data::TaskProgressLogs::sqlName},
      {"planInfos", data::PlanInfos::sqlName},
      {"independentTasks", data::IndependentTasks::sqlName},
      {"globalOrders", data::GlobalOrders::sqlName},
  };
  return keys;
}

ExportDocument exportAllData(data::AppDatabase& database) {
  const std::vector<ExportKey>& keys = exportKeys();
  return database.readTransaction([&] {
    ExportDocument document;
    document.reserve(keys.size());
    // Each index pairs a table with its key by position alone; a mismatch would compile and file
    // the rows under another table's key. The section keeps a view of the key, which is a string
    // literal and so outlives the document.
    document.push_back(readSection(database, database.eventsInDay(), keys[0].key));
    document.push_back(readSection(database, database.planCategories(), keys[1].key));
    document.push_back(readSection(database, database.taskProgressSituations(), keys[2].key));
    document.push_back(readSection(database, database.taskProgressLogs(), keys[3].key));
    document.push_back(readSection(database, database.planInfos(), keys[4].key));
    document.push_back(readSection(database, database.independentTasks(), keys[5].key));
    document.push_back(readSection(database, database.globalOrders(), keys[6].key));
    return document;
  });
}

void toExportRow(data::RowJson& row, std::string_view table) {
  if (table == data::IndependentTasks::sqlName) {
    // A reminder id belongs to this machine's notification service only.
    std::erase_if(row, [](const auto& column) { return column.first == "notification_id"; });
  }
  for (auto& column : row) {
    data::RowJsonValue& value = column.second;
    if (const auto* uuid = std::get_if<model::UuidBytes>(&value)) {
      // The text is complete before the assignment destroys the UUID that the pointer refers to;
      // the pointer must not be used after this.
      value = uuid->toJson();
    } else if (const auto* status = std::get_if<model::SyncStatus>(&value)) {
      value = std::string(model::enumName(*status));
    }
  }
}

// Separators are written before an item, not after it: the first gets only its indentation, later
// ones a comma and a line break too. No trailing comma has to be removed, whichever item turns out
// to be last.
std::string exportText(const ExportDocument& document) {
  if (document.empty()) {
    return "{}";
  }
  std::string out;
  std::size_t rows = 0;
  for (const ExportSection& section : document) {
    rows += section.rows.size();
  }
  // A guess that spares repeated growth, not a limit: 100 rows reserve 64,064 bytes, and longer
  // text still fits by growing.
  out.reserve(64 + rows * 640);
  out += "{\n";
  bool firstSection = true;
  for (const ExportSection& section : document) {
    out += firstSection ? "  " : ",\n  ";
    firstSection = false;
    model::appendJsonString(out, section.key);
    // The empty array is closed on the same line, so the row loop and its closing bracket are
    // skipped.
    if (section.rows.empty()) {
      out += ": []";
      continue;
    }
    out += ": [\n";
    bool firstRow = true;
    for (const data::RowJson& row : section.rows) {
      out += firstRow ? "    " : ",\n    ";
      firstRow = false;
      if (row.empty()) {
        out += "{}";
        continue;
      }
      out += "{\n";
      bool firstColumn = true;
      for (const auto& [name, value] : row) {
        out += firstColumn ? "      " : ",\n      ";
        firstColumn = false;
        model::appendJsonString(out, name);
        out += ": ";
        appendValue(out, value);
      }
      out += "\n    }";
    }
    out += "\n  ]";
  }
  out += "\n}";
  return out;
}

// Counts without decoding: "é" (2 bytes) gives 1, "任" (3 bytes) gives 1, and an emoji of 4 bytes
// gives 2.
std::size_t utf16Length(std::string_view utf8) {
  std::size_t units = 0;
  for (const char c : utf8) {
    // Plain char may be signed, which would make bytes from 0x80 up negative and the comparison
    // with 0xF0 false.
    const auto byte = static_cast<unsigned char>(c);
    // Every sequence counts once at its lead byte; four-byte ones are surrogate pairs.
    units += (byte & 0xC0) != 0x80 ? 1 : 0;
    units += byte >= 0xF0 ? 1 : 0;
  }
  return units;
}

// The cheap byte count goes first and spares the scan for small exports. 102,400 ASCII letters go
// to a file; 40,000 Chinese characters take 120,000 bytes but only 40,000 units, so they go to the
// clipboard.
bool exportGoesToFile(std::string_view text) {
  // No text of fewer bytes than the threshold can have as many code units.
  return text.size() >= kExportFileThreshold && utf16Length(text) >= kExportFileThreshold;
}

// A time such as 07:08:09.123 becomes 07-08-09-123. Some file systems refuse colons in names, and
// with the dots gone the extension's dot is the only one.
std::string exportFileName(const model::DateTime& localNow) {
  std::string stamp = localNow.toIsoString();
  for (char& c : stamp) {
    if (c == ':' || c == '.') {
      c = '-';
    }
  }
  return "quillmor_export_" + stamp + ".json";
}

ExportSave writeExportFile(const std::filesystem::path& folder, const std::string& name,
                           std::string_view text) {
  // Starts out as a failure: with no path it converts to false, and the path is set only after the
  // rename has succeeded.
  ExportSave result{std::nullopt, folder, {}};
  // Logs the technical reason and fills in the error; the folder is in the result already, so
  // exportSaveFailureText can name both.
  const auto fail = [&](const std::string& what, std::error_code error) {
    model::logWarning(what + ": " + error.message());
    result.error = error;
    return result;
  };
  std::error_code error;
  // A folder that exists already is no error here.
  std::filesystem::create_directories(folder, error);
  if (error) {
    return fail("Cannot create the export folder " + folder.string(), error);
  }
  const std::string path = folder.string() + "/" + name;
  // mkstemp needs the six X at the very end and overwrites them in place, so the string must be
  // modifiable. It creates the file for its owner alone, and the rename keeps those permissions.
  std::string temporary = folder.string() + "/." + name + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) {
    return fail("Cannot create a file in " + folder.string(),
                std::error_code(errno, std::generic_category()));
  }
  bool written = true;
  const char* at = text.data();
  std::size_t left = text.size();
  // One write may take less than asked: if 65,536 of 100,000 bytes are taken, the next round
  // offers the remaining 34,464. An interrupted call is repeated with nothing advanced.
  while (written && left > 0) {
    const ssize_t count = ::write(fd, at, left);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    written = count > 0;
    if (written) {
      at += count;
      left -= static_cast<std::size_t>(count);
    }
  }
  // The rename must not make a file visible whose content is still only in memory.
  written = written && ::fsync(fd) == 0;
  // Saved before close and unlink, either of which may change errno.
  int lastError = written ? 0 : errno;
  // The descriptor is closed after a failed write too; an error from close counts only when
  // nothing failed earlier, so the first cause is the one reported.
  if (::close(fd) != 0 && written) {
    written = false;
    lastError = errno;
  }
  // The rename replaces a file already at that path in one step.
  if (written && ::rename(temporary.c_str(), path.c_str()) != 0) {
    written = false;
    lastError = errno;
  }
  if (!written) {
    ::unlink(temporary.c_str());
    // A write that took nothing sets no errno.
    lastError = lastError != 0 ? lastError : EIO;
    return fail("Cannot write the export file " + path,
                std::error_code(lastError, std::generic_category()));
  }
  result.path = path;
  return result;
}

// The name is fixed when the function is made, so calling it twice replaces the first file with
// the second.
SaveExportFile saveExportFileAs(std::optional<std::filesystem::path> folder, std::string name) {
  return [folder = std::move(folder), name = std::move(name)](std::string_view text) {
    if (!folder || folder->empty()) {
      model::logWarning("The desktop names no downloads folder for the export");
      // The empty folder is the signal by which exportSaveFailureText recognises that no folder
      // was named.
      return ExportSave{};
    }
    try {
      return writeExportFile(*folder, name, text);
    } catch (const std::exception& e) {
      model::logWarning(std::string("Cannot save the export file: ") + e.what());
      // Exceptions, such as failed allocations, become an ordinary failed save, so callers have
      // one kind of failure to handle.
      return ExportSave{std::nullopt, *folder, std::make_error_code(std::errc::io_error)};
    }
  };
}

SaveExportFile saveExportFileIn(DownloadsFolder downloads) {
  return [downloads = std::move(downloads)](std::string_view text) {
    std::optional<std::filesystem::path> folder;
    try {
      // Calling an empty std::function would throw, so one that was not set counts as naming no
      // folder.
      folder = downloads ? downloads() : std::nullopt;
    } catch (const std::exception& e) {
      model::logWarning(std::string("Cannot save the export file: ") + e.what());
      // With an empty folder the user reads that no downloads folder is named; the exception's own
      // words go to the log.
      return ExportSave{std::nullopt, std::filesystem::path(),
                        std::make_error_code(std::errc::io_error)};
    }
    return saveExportFileAs(std::move(folder), exportFileName(model::DateTime::nowLocal()))(text);
  };
}

std::string exportSaveFailureText(const services::AppLocalizations& texts,
                                  const ExportSave& failure) {
  // Must come before the error is looked at: a save without a folder may carry no error code at
  // all.
  if (failure.folder.empty()) {
    return texts.pick("桌面没有指定下载文件夹，无法保存导出文件",
                      "The desktop names no downloads folder to save the export in");
  }
  std::string reason;
  // The code may be of the system category (from creating folders) or the generic one (from
  // errno); the portable condition lets both compare alike with std::errc.
  const std::error_condition condition = failure.error.default_error_condition();
  if (condition == std::errc::permission_denied ||
      condition == std::errc::operation_not_permitted) {
    reason = texts.pick("没有写入权限", "no permission to write there");
  } else if (condition == std::errc::read_only_file_system) {
    reason = texts.pick("文件系统是只读的", "the file system is read-only");
  } else if (condition == std::errc::no_space_on_device) {
    reason = texts.pick("磁盘空间不足", "no space left on the device");
  } else if (condition == std::errc::not_a_directory || condition == std::errc::file_exists) {
    reason = texts.pick("路径上有同名文件", "a file of that name is in the way");
  } else {
    // A rarer reason in the system's own words.
    reason = failure.error.message();
  }
  const std::string folder = failure.folder.string();
  return texts.pick("无法将导出文件保存到文件夹 ", "Cannot save the export file in the folder ") +
         folder + texts.pick("：", ": ") + reason;
}

// Three kinds read "1 plan row, 3 task rows and 2 order rows could not be read and were left out",
// in document order.
std::optional<std::string> leftOutLine(const services::AppLocalizations& texts,
                                       const ExportDocument& document) {
  std::vector<std::string> counts;
  std::size_t total = 0;
  for (const ExportSection& section : document) {
    if (section.leftOut > 0) {
      counts.push_back(rowCount(texts, section.key, section.leftOut));
      total += section.leftOut;
    }
  }
  if (counts.empty()) {
    return std::nullopt;
  }
  std::string listed;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    if (i > 0) {
      listed += texts.pick("、", i + 1 == counts.size() ? " and " : ", ");
    }
    listed += counts[i];
  }
  // The verb follows the total of rows, not the number of kinds: a single kind with 3 rows still
  // takes "were".
  return texts.pick(
      listed + "无法读取，未包含在导出中",
      listed + " could not be read and " + (total == 1 ? "was" : "were") + " left out");
}

PreparedExport prepareFullExport(data::AppDatabase& database,
                                 const services::AppLocalizations& texts,
                                 const SaveExportFile& save) {
  try {
    std::string text;
    // The rows stay stored and are shown nowhere else: the one place to learn of them.
    std::optional<std::string> leftOut;
    {
      // The inner scope frees the parsed rows before the text is saved or handed on, so a large
      // export does not hold both for longer than needed.
      const ExportDocument document = exportAllData(database);
      text = exportText(document);
      leftOut = leftOutLine(texts, document);
    }
    PreparedExport prepared;
    if (exportGoesToFile(text)) {
      const ExportSave saved = save(text);
      if (!saved) {
        // A failed save gives this line alone; the note on rows left out is dropped, as there is
        // no export it could describe.
        return {{errorLine(texts, exportSaveFailureText(texts, saved))}, std::nullopt};
      }
      prepared.lines = {texts.pick("导出已保存到文件", "Export saved to file"),
                        texts.pick("文件：", "File: ") + *saved.path};
    } else {
      prepared.lines = {texts.pick("已复制到剪贴板", "Copied to clipboard")};
      prepared.clipboardText = std::move(text);
    }
    if (leftOut) {
      prepared.lines.push_back(std::move(*leftOut));
    }
    return prepared;
  } catch (const std::exception&) {
    return {{errorLine(texts, services::errorMessage(std::current_exception(), texts))},
            std::nullopt};
  }
}

std::vector<std::string> finishFullExport(PreparedExport prepared, services::Clipboard& clipboard,
                                          const services::AppLocalizations& texts) {
  // Without a clipboard text the export went to a file or failed, and its lines pass through
  // unchanged.
  if (prepared.clipboardText) {
    try {
      clipboard.setText(*prepared.clipboardText);
    } catch (const std::exception&) {
      // Replaces the prepared lines, which already claim that the text was copied.
      return {errorLine(texts, services::errorMessage(std::current_exception(), texts))};
    }
  }
  // A member of a parameter is not moved implicitly on return; without std::move the lines would
  // be copied.
  return std::move(prepared.lines);
}

std::vector<std::string> runFullExport(data::AppDatabase& database, services::Clipboard& clipboard,
                                       const services::AppLocalizations& texts,
                                       const SaveExportFile& save) {
  return finishFullExport(prepareFullExport(database, texts, save), clipboard, texts);
}

void runFullExportOffThread(data::AppDatabase& database, model::BackgroundWork& background,
                            services::Clipboard& clipboard, const services::AppLocalizations& texts,
                            SaveExportFile save,
                            std::function<void(std::vector<std::string> lines)> done) {
  database.open();
  const std::optional<std::filesystem::path>& located = database.path();
  // The work opens the file a second time by its path; a database in memory would give that
  // connection no data to share.
  if (!located || located->empty() || *located == ":memory:") {
    throw std::logic_error("An export off the window's thread needs a database file");
  }
  // Shared by both lambdas: the work fills it, and the completion empties it afterwards. It also
  // keeps them copyable and the result alive between the two.
  auto prepared = std::make_shared<PreparedExport>();
  // The path is copied so that the work does not touch the window's database object. The texts and
  // the clipboard are held by reference and must outlive both steps.
  background.run(
      [prepared, file = *located, &texts, save = std::move(save)] {
        // A connection of its own that only reads: the window's writes go on meanwhile.
        data::StoreConnection connection(file);
        *prepared = prepareFullExport(connection.database(), texts, save);
      },
      [prepared, &clipboard, &texts, done = std::move(done)](std::exception_ptr failure) {
        // Reached by what prepareFullExport cannot turn into a line itself, such as a connection
        // that fails to open.
        if (failure) {
          done({errorLine(texts, services::errorMessage(failure, texts))});
          return;
        }
        done(finishFullExport(std::move(*prepared), clipboard, texts));
      });
}

}  // namespace qm::exchange
