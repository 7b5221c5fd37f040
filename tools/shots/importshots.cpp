/*
 * Supplies the shots of the text import page. One helper builds the dialog with a picker that does
 * nothing and an import callback that reports a fixed answer or stays silent. The others fill it,
 * either through its initial text with an import started at once, or through a paste from the
 * clipboard. importShots itself builds no page; that happens when a shot's function is called with
 * its stage.
 */
#include "tools/shots/importshots.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QString>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "exchange/importcaps.h"
#include "pages/common/importdialog.h"
#include "pages/common/uimetrics.h"
#include "services/applocalizations.h"
#include "services/filepicker.h"

namespace qm::shots {
namespace {

// A picker nobody answers: the shots never open it.
class IdlePicker final : public services::FilePicker {
 public:
  void pickFileToOpen(const services::FilePickRequest&, Answer) override {}
  void pickFileToSave(const services::FilePickRequest&, Answer) override {}
};

constexpr const char* kPasted =
    "Buy milk\nCall the plumber about the kitchen tap\n买菜\n"
    "{\"content\": \"Water the plants\", \"seq\": 0}\n";

pages::ImportDialog* makeImportPage(Stage& stage, bool allowFile, std::string answer,
                                    std::string initialText) {
  const auto& texts = stage.texts;
  // The page gets the picker's bare address, so the stage has to hold it beyond this call; a local
  // object would leave the page with a dangling pointer.
  auto& picker = stage.hold(std::make_shared<IdlePicker>());
  auto* page = new pages::ImportDialog(
      stage.context, &picker,
      pages::ImportDialogInput{
          .title = allowFile ? texts.pick("导入数据", "Import Data")
                             : texts.pick("导入任务", "Import Tasks"),
          .hint =
              texts.pick("粘贴任务 JSON 或每行一个任务", "Paste task JSON or one task per line"),
          .confirmLabel = texts.pick("导入", "Import"),
          .initialText = std::move(initialText),
          // An empty answer is never given: the busy shot waits for ever.
          .onImport =
              [answer](const std::string&, pages::ImportCompletion done) {
                if (!answer.empty()) {
                  done(answer, nullptr);
                }
              },
          .textStyle = pages::TypeRole::monospace,
          .allowFile = allowFile,
          .onClose = {},
          .onImportFile = [](std::filesystem::path, pages::ImportCompletion) {},
          .maxTextBytes = allowFile ? std::optional<std::size_t>(exchange::kMaxFullImportPasteBytes)
                                    : std::optional<std::size_t>(exchange::kMaxTaskImportTextBytes),
      });
  stage.show(page);
  return page;
}

// A paste over the whole-data import's cap: refused, pointing to From File.
void overCapPage(Stage& stage) {
  // Integer division rounds down and the added one makes up for it: a cap of 10 bytes would give
  // 10 / 3 + 1 = 4 characters, which is 12 bytes.
  auto* page = makeImportPage(stage, true, "", "");
  // Three UTF-8 bytes each: a third of the cap in characters is over it.
  QGuiApplication::clipboard()->setText(
      QString(static_cast<qsizetype>(exchange::kMaxFullImportPasteBytes / 3 + 1), QChar(0x5B57)));
  page->field()->paste();
  // Comes after the paste, which reads the clipboard, so that the huge text is not left there for
  // later shots.
  QGuiApplication::clipboard()->clear();
}

// A non-empty answer comes back through onImport; an empty one leaves the import pending.
pages::ImportDialog* importPage(Stage& stage, bool allowFile, std::string answer) {
  auto* page = makeImportPage(stage, allowFile, std::move(answer), kPasted);
  page->importText();
  return page;
}

// A task list far larger than the field lays out, pasted: the page holds it and shows its start.
void heldPage(Stage& stage, bool narrowest) {
  // Set before the page is made, so that the page is built for the narrow window from the start.
  if (narrowest) {
    stage.window.resize(pages::ui::kWindowMinWidth, pages::ui::kWindowMinHeight);
  }
  auto* page = makeImportPage(stage, false, "", "");
  QString list;
  // The parentheses make arg apply to whichever text was chosen, and it replaces both %1 marks at
  // once: i = 1 gives "week 1" with seq 1, i = 2 a Chinese task with seq 2.
  for (int i = 0; i < 40'000; ++i) {
    list += (i % 2 ? QStringLiteral("{\"content\": \"Water the plants, week %1\", \"seq\": %1}\n")
                   : QStringLiteral("{\"content\": \"整理书架 %1\", \"seq\": %1}\n"))
                .arg(i);
  }
  QGuiApplication::clipboard()->setText(list);
  page->field()->paste();
  QGuiApplication::clipboard()->clear();
}

}  // namespace

std::vector<Shot> importShots() {
  std::vector<Shot> shots;
  shots.push_back({"import-tasks-message",
                   [](Stage& s) {
                     importPage(s, false,
                                "Task 4: content: expected a text, found an integer; "
                                "Task 5: Not a valid object");
                   },
                   true});
  shots.push_back({"import-data-busy", [](Stage& s) { importPage(s, true, ""); }, false});
  shots.push_back({"import-data-over-cap", [](Stage& s) { overCapPage(s); }, true});
  shots.push_back({"import-tasks-held", [](Stage& s) { heldPage(s, false); }, true});
  shots.push_back({"import-tasks-held-narrowest", [](Stage& s) { heldPage(s, true); }, true});
  return shots;
}

}  // namespace qm::shots
