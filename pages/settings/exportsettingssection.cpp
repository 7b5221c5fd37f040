/*
 * Builds the settings card for the export format and the clean-up periods, with buttons for a full
 * export and a full import. Each field starts from the controller's text and hands each edit back
 * to the controller, so the section keeps no copy of the values. The export runs off the window's
 * thread: m_busy is set before it starts and cleared by its answer or by a failure to start. The
 * import opens a dialog on a page of its own. Both can outlast this widget, so their callbacks
 * work on copies and guarded pointers.
 */
#include "pages/settings/exportsettingssection.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "engine/providers.h"
#include "engine/settingseditcontroller.h"
#include "exchange/exportfolder.h"
#include "exchange/fullexport.h"
#include "exchange/fullimport.h"
#include "exchange/importcaps.h"
#include "model/datetime.h"
#include "pages/common/importdialog.h"
#include "pages/common/integerfield.h"
#include "pages/common/pageservices.h"
#include "pages/common/qtext.h"
#include "pages/common/routecontext.h"
#include "pages/common/router.h"
#include "pages/common/snackbarsink.h"
#include "pages/common/uiguard.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "pages/settings/settingscontrols.h"
#include "services/applocalizations.h"
#include "state/providercontainer.h"

namespace qm::pages {
namespace {

// The icons of the two buttons (the icon font's "file download" and "file upload").
constexpr auto kExportGlyph = static_cast<Icon>(0xe2c4);
constexpr auto kImportGlyph = static_cast<Icon>(0xe2c6);
// While the export runs its icon gives way to an hourglass.
constexpr auto kBusyGlyph = static_cast<Icon>(0xe88b);

}  // namespace

ExportSettingsSection::ExportSettingsSection(SettingsSectionInput input, QWidget* parent)
    : QWidget(parent), m_input(input) {
  const services::AppLocalizations& texts = m_input.context.page.texts;
  engine::SettingsEditController& controller = m_input.controller;
  setObjectName(QStringLiteral("exportSettingsSection"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  const SettingsCard card =
      makeSettingsCard(qs(texts.pick("导出任务设置", "Export Task Settings")), "exportCard", this);
  outer->addWidget(card.card);

  // Captures the address of the texts rather than a copy, so the texts have to outlive the fields
  // that hold this check.
  const IntegerField::Validator cleanupCheck = [shown = &texts](std::string_view text) {
    return engine::validateCleanupDays(text, *shown);
  };
  // Captures by reference, which is sound because it is called only inside this constructor. The
  // validator and the change callback are moved into the field and live on with it, so they must
  // not capture locals of the constructor.
  const auto field = [&](const char* name, std::string initial, std::string label,
                         std::optional<std::string> note, std::string hint, KeyboardKind keyboard,
                         IntegerField::Validator validator, IntegerField::Changed changed) {
    auto* made = new IntegerField(IntegerField::Input{.initialText = std::move(initial),
                                                      .label = std::move(label),
                                                      .supportText = std::move(note),
                                                      .hintText = std::move(hint),
                                                      .keyboard = keyboard,
                                                      .validator = std::move(validator),
                                                      .onChanged = std::move(changed)},
                                  card.card);
    made->setObjectName(QString::fromLatin1(name));
    card.body->addWidget(made);
    return made;
  };
  const std::string never = texts.pick("0 表示不清理", "0 means never delete");
  // The callbacks here capture controller by reference. It is itself a reference, so they are
  // bound to the controller object and not to a local of the constructor, and stay valid for as
  // long as that object lives.
  m_minimum = field("exportMinimumField", controller.exportTaskMinTimeTakenMinutesText(),
                    texts.pick("最小耗时（分钟）", "Minimum time taken (minutes)"), std::nullopt,
                    "3", KeyboardKind::number, &engine::validateNonNegativeInt,
                    [&controller](const std::string& text) {
                      controller.setExportTaskMinTimeTakenMinutes(text);
                    });
  m_logCleanup =
      field("logCleanupField", controller.logCleanupDaysText(),
            texts.pick("自动清理多少天前的日志", "Auto-delete logs older than (days)"), never, "30",
            KeyboardKind::number, cleanupCheck,
            [&controller](const std::string& text) { controller.setLogCleanupDays(text); });
  m_trashCleanup = field(
      "trashCleanupField", controller.trashCleanupDaysText(),
      texts.pick("自动清理多少天前的回收站任务", "Auto-delete trashed tasks older than (days)"),
      never, "180", KeyboardKind::number, cleanupCheck,
      [&controller](const std::string& text) { controller.setTrashCleanupDays(text); });
  m_separator = field("separatorField", controller.separatorText(),
                      texts.pick("分隔符", "Separator"), std::nullopt, ", ", KeyboardKind::text, {},
                      [&controller](const std::string& text) { controller.setSeparator(text); });
  m_colon = field("colonField", controller.colonText(), texts.pick("冒号", "Colon"), std::nullopt,
                  ": ", KeyboardKind::text, {},
                  [&controller](const std::string& text) { controller.setColon(text); });

  auto* buttons = new QHBoxLayout();
  buttons->setSpacing(ui::kGap12);
  m_export =
      makeButton(qs(texts.pick("全量导出", "Full Export")), "tonal", "fullExportButton", card.card);
  m_import =
      makeButton(qs(texts.pick("全量导入", "Full Import")), "tonal", "fullImportButton", card.card);
  for (QPushButton* button : {m_export, m_import}) {
    buttons->addWidget(button, 1);
  }
  setGlyphIcon(m_import, kImportGlyph, ui::kRowIconSize);
  card.body->addLayout(buttons);
  // Gives the export button its first icon, which is why it has none above, and so has to come
  // after m_export is made.
  setBusy(false);
  connect(m_export, &QPushButton::clicked, this,
          [this] { runGuarded("The full export", [this] { fullExport(); }); });
  connect(m_import, &QPushButton::clicked, this,
          [this] { runGuarded("The full import", [this] { openFullImport(); }); });
}

// Keeps the flag, the icon and the enabled state of the export button in step, so change them only
// through here. The import button stays usable during an export.
void ExportSettingsSection::setBusy(bool busy) {
  m_busy = busy;
  setGlyphIcon(m_export, busy ? kBusyGlyph : kExportGlyph, ui::kRowIconSize);
  m_export->setEnabled(!busy);
}

void ExportSettingsSection::fullExport() {
  // A disabled button sends no clicks, but this method is public and can be called directly. The
  // flag keeps a second export from starting while one runs.
  if (m_busy) {
    return;
  }
  setBusy(true);
  // The export may finish after the user has left the settings. The pointer turns null when the
  // section is destroyed, and the callbacks test it before they touch the button.
  QPointer<ExportSettingsSection> self(this);
  RouteContext* context = &m_input.context;
  // Copied so that the callbacks can still reach the snackbars and texts without going through the
  // section, which may be gone by then.
  const PageContext page = context->page;
  // Runs when the export has ended, whether well or badly. It touches widgets, so it has to be
  // called on the window's thread. The message is shown even when the section is gone; only the
  // busy state depends on it.
  const auto answer = [self, page](const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
      // Puts the line break before each line but the first, so "A" and "B" give "A\nB" with no
      // break left at the end.
      text += (text.empty() ? "" : "\n") + line;
    }
    // The lines carry no separate status, so a failure is known by how the first one begins, in
    // the language shown. The export is given the same texts. If its error lines began with
    // another word, they would appear as plain information.
    const bool failed =
        !lines.empty() && lines.front().starts_with(page.texts.pick("错误", "Error"));
    page.snackbars.showSnackbar(text, failed ? SnackbarKind::error : SnackbarKind::info);
    if (self) {
      self->setBusy(false);
    }
  };
  // The second function handles what is thrown while the export is being set up, when answer will
  // not come. Without its setBusy(false) the button would stay disabled and show the hourglass.
  runGuarded(
      "The full export",
      [&] {
        // The folder and the name are the desktop's answers, asked here: the export reads and
        // writes off the window's thread, since a profile of years takes seconds.
        const exchange::DownloadsFolder downloads =
            context->container.read(exchange::downloadsFolderProvider);
        const exchange::ImportWork work = PageServices(context->container).imports();
        exchange::runFullExportOffThread(
            work.database, work.background, page.clipboard, page.texts,
            exchange::saveExportFileAs(downloads ? downloads() : std::nullopt,
                                       exchange::exportFileName(model::DateTime::nowLocal())),
            answer);
      },
      [page, self](std::exception_ptr error) {
        page.snackbars.showSnackbar(failureText(page.texts, error), SnackbarKind::error);
        if (self) {
          self->setBusy(false);
        }
      });
}

void ExportSettingsSection::openFullImport() {
  // Fetched before the page is pushed and captured by value. The page's builder holds nothing of
  // this section, so the import does not depend on the section staying alive.
  const exchange::ImportWork work = PageServices(m_input.context.container).imports();
  m_input.context.router.pushPage([work](RouteContext& page, const RouteMatch&) -> QWidget* {
    const services::AppLocalizations& texts = page.page.texts;
    Router* pages = &page.router;
    SnackbarSink* snackbars = &page.page.snackbars;
    // The page closes on success; without a word the user cannot tell it from a dismissal.
    std::string succeeded = texts.pick("导入成功", "Import succeeded");
    return new ImportDialog(
        page.page, &page.files,
        ImportDialogInput{
            .title = texts.pick("导入", "Import"),
            .hint = texts.pick("在此粘贴计划 JSON", "Paste plan JSON here"),
            .confirmLabel = texts.pick("导入", "Import"),
            .initialText = "",
            .onImport = exchange::fullImportCallback(work, texts),
            .textStyle = TypeRole::monospace,
            .allowFile = true,
            .onClose =
                [pages, snackbars, succeeded](const std::optional<std::string>& result) {
                  // Popping ends the page and this function's captures with it.
                  SnackbarSink* sink = snackbars;
                  // A copy on the stack, as the captured string is destroyed by the pop below
                  // while the message is still needed.
                  const std::string said = succeeded;
                  // An empty optional compares unequal to any string, so closing the dialog
                  // without a result counts as no success and shows no message.
                  const bool worked = result == "success";
                  // From here on only the locals above may be used, not the captures. Popping
                  // first also means the message appears after the import page has closed.
                  pages->pop();
                  if (worked) {
                    sink->showSnackbar(said);
                  }
                },
            .onImportFile = exchange::fullImportFileCallback(work, texts),
            // A whole profile has no bound on its tasks: its file is read at any size, off the
            // window's thread; a paste is taken on it, so it has a cap.
            .maxTextBytes = exchange::kMaxFullImportPasteBytes});
  });
}

}  // namespace qm::pages
