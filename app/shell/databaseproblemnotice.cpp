#include "app/shell/databaseproblemnotice.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSizePolicy>
#include <QVBoxLayout>
#include <utility>

#include "app/shell/localization.h"
#include "pages/common/qtext.h"
#include "pages/common/typography.h"
#include "pages/common/uimetrics.h"
#include "pages/common/widgets.h"
#include "services/applocalizations.h"

namespace qm::app {

namespace ui = pages::ui;
using engine::DatabaseRefusalKind;
using pages::qs;

DatabaseProblemText databaseProblemText(const services::AppLocalizations& texts,
                                        const engine::DatabaseRefusal& refusal) {
  const std::string app = appTitle(texts);
  const std::string stored = std::to_string(refusal.storedVersion.value_or(0));
  const std::string known = std::to_string(refusal.knownVersion.value_or(0));
  DatabaseProblemText out;
  out.title = texts.pick("无法打开数据文件", "The data file cannot be opened");
  out.file = refusal.file;
  switch (refusal.kind) {
    case DatabaseRefusalKind::notADatabase:
      out.problem = texts.pick("这个文件不是" + app + "的数据文件：它根本不是数据库。",
                               "This file is not a " + app + " data file: it is not a database.");
      break;
    case DatabaseRefusalKind::truncated:
      out.problem = texts.pick("这个文件不完整：它被截断了，可能是复制中断或磁盘已满所致。",
                               "This file is incomplete: it was cut short, perhaps by an "
                               "interrupted copy or a full disk.");
      break;
    case DatabaseRefusalKind::damaged:
      out.problem = texts.pick("这个文件已损坏：其中部分内容无法读取。",
                               "This file is damaged: parts of it cannot be read.");
      break;
    case DatabaseRefusalKind::newerVersion:
      out.problem =
          texts.pick("这个文件由更新版本的" + app + "保存（数据版本 " + stored +
                         "，此版本最高只能读取 " + known + "）。",
                     "This file was saved by a newer version of " + app + " (data version " +
                         stored + "; this version reads up to " + known + ").");
      break;
    case DatabaseRefusalKind::notWritable:
      out.problem = texts.pick(
          app + "无法保存到这个文件：你没有写入该文件或其所在文件夹的权限。",
          app +
              " cannot save to this file: you have no permission to write to it or to its "
              "folder.");
      break;
    case DatabaseRefusalKind::unreadable:
      out.problem = texts.pick("无法读取这个文件（" + refusal.detail + "）。",
                               "This file could not be read (" + refusal.detail + ").");
      break;
  }
  out.untouched = texts.pick(app + "没有改动这个文件，也没有在原处新建文件。",
                             app +
                                 " has left the file untouched and has not made a new one in "
                                 "its place.");
  switch (refusal.kind) {
    case DatabaseRefusalKind::newerVersion:
      out.nextStep = texts.pick(
          "请用更新的版本打开它，或换回该文件的旧副本，然后重新启动" + app + "。",
          "Open it with the newer version, or put back an older copy of the file, then start " +
              app + " again.");
      break;
    case DatabaseRefusalKind::notWritable:
      out.nextStep =
          texts.pick("请允许写入该文件及其文件夹，然后重新启动" + app + "。",
                     "Allow writing to the file and its folder, then start " + app + " again.");
      break;
    default:
      out.nextStep = texts.pick(
          "请从备份恢复该文件，或把它移到别处以便从空的数据文件开始，然后重新启动" + app + "。",
          "Restore the file from a backup, or move it elsewhere to start with an empty one, "
          "then start " +
              app + " again.");
      break;
  }
  return out;
}

DatabaseProblemNotice::DatabaseProblemNotice(engine::DatabaseRefusal refusal,
                                             const services::AppLocalizations& texts,
                                             QWidget* parent)
    : QWidget(parent), m_refusal(std::move(refusal)) {
  setObjectName(QStringLiteral("databaseProblemNotice"));
  setAttribute(Qt::WA_StyledBackground);
  pages::setStyleRole(this, "page");
  // A column of at most a dialog's width, in the middle of the window.
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(ui::kPageMargin, ui::kPageMargin, ui::kPageMargin, ui::kPageMargin);
  auto* row = new QHBoxLayout();
  auto* column = new QWidget(this);
  column->setMaximumWidth(ui::kDialogMaxWidth);
  column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  row->addStretch(1);
  row->addWidget(column, 4);
  row->addStretch(1);
  outer->addStretch(1);
  outer->addLayout(row);
  outer->addStretch(2);
  auto* lines = new QVBoxLayout(column);
  lines->setContentsMargins(0, 0, 0, 0);
  lines->setSpacing(ui::kGap12);
  QLabel* icon = pages::makeIconLabel(pages::Icon::warning, ui::kPlaceholderIconSize,
                                      "databaseProblemIcon", column);
  pages::setStyleRole(icon, "error");
  icon->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  lines->addWidget(icon);
  m_title = pages::makeLabel({}, pages::TypeRole::title, "databaseProblemTitle", column);
  m_file = pages::makeLabel({}, pages::TypeRole::monospace, "databaseProblemFile", column);
  m_problem = pages::makeLabel({}, pages::TypeRole::body, "databaseProblemText", column);
  m_untouched = pages::makeLabel({}, pages::TypeRole::body, "databaseProblemUntouched", column);
  m_nextStep = pages::makeLabel({}, pages::TypeRole::body, "databaseProblemNextStep", column);
  for (QLabel* label : {m_title, m_file, m_problem, m_untouched, m_nextStep}) {
    label->setWordWrap(true);
    lines->addWidget(label);
  }
  // The file's name can be selected and copied, by keyboard too.
  m_file->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  m_file->setFocusPolicy(Qt::StrongFocus);
  setLocalizations(texts);
}

void DatabaseProblemNotice::setLocalizations(const services::AppLocalizations& texts) {
  const DatabaseProblemText text = databaseProblemText(texts, m_refusal);
  m_title->setText(qs(text.title));
  m_file->setText(qs(text.file));
  m_problem->setText(qs(text.problem));
  m_untouched->setText(qs(text.untouched));
  m_nextStep->setText(qs(text.nextStep));
}

}  // namespace qm::app
