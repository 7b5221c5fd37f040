/*
 * Turns the refusal of a database file into what the user reads: the problem, the assurance that
 * the file was left alone, and the next step, which ends in starting the program again.
 * databaseProblemText chooses the words by the refusal's kind, in one switch for the problem and
 * another for the step. The notice keeps its own copy of the refusal, so words can build the same
 * message from whichever texts it is given.
 */
#include "app/shell/databaseproblemnotice.h"

#include <utility>

#include "app/shell/localization.h"
#include "services/applocalizations.h"

namespace qm::app {

using engine::DatabaseRefusalKind;

// Neither switch has a default: a new kind needs a case in both, or its problem or next step is
// never filled in. The Chinese and the English sentence are both built before pick is called, so a
// change to one has to be made in the other too.
DatabaseProblemText databaseProblemText(const services::AppLocalizations& texts,
                                        const engine::DatabaseRefusal& refusal) {
  // The name comes from texts, so the same one goes into both sentences handed to pick.
  const std::string app = appTitle(texts);
  // Either version may be absent and then counts as 0. Only the newerVersion text shows them:
  // stored 7 and known 5 read as "data version 7; this version reads up to 5".
  const std::string stored = std::to_string(refusal.storedVersion.value_or(0));
  const std::string known = std::to_string(refusal.knownVersion.value_or(0));
  // Only noFolder looks at this, once in each switch, so that its problem and its next step speak
  // of the same cause.
  const bool linkedFolder = !refusal.linkedFolder.empty();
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
    // The detail goes into the sentence unchanged in both languages; apart from this case, only
    // noFolder without a linked folder shows it.
    case DatabaseRefusalKind::unreadable:
      out.problem = texts.pick("无法读取这个文件（" + refusal.detail + "）。",
                               "This file could not be read (" + refusal.detail + ").");
      break;
    case DatabaseRefusalKind::readDenied:
      out.problem = texts.pick(app + "无法读取这个文件：你没有读取它的权限。",
                               app + " cannot read this file: you have no permission to read it.");
      break;
    case DatabaseRefusalKind::diskFull:
      out.problem =
          texts.pick("存放这个文件的磁盘已满：" + app + "无法向其中保存。",
                     "The disk that holds this file is full: " + app + " cannot save to it.");
      break;
    case DatabaseRefusalKind::noFolder:
      // With a linked folder the message names that folder and leaves the detail out; without one,
      // the detail is the only thing that tells the user why the folder could not be made.
      out.problem =
          linkedFolder
              ? texts.pick(
                    "这个文件是指向文件夹“" + refusal.linkedFolder + "”的链接，而该文件夹不存在。",
                    "This file is a link into the folder \"" + refusal.linkedFolder +
                        "\", which does not exist.")
              : texts.pick("无法创建这个文件所在的文件夹（" + refusal.detail + "）。",
                           "The folder for this file cannot be made (" + refusal.detail + ").");
      break;
  }
  // This stands outside the switches and is said for every kind, so code that reports a refusal
  // must neither have changed the file nor have put a new one in its place.
  out.untouched = texts.pick(app + "没有改动这个文件，也没有在原处新建文件。",
                             app +
                                 " has left the file untouched and has not made a new one in "
                                 "its place.");
  // The steps differ by what the user can mend: access, disk space, the connection of a disk, the
  // folder or the file itself. Advice to replace a file belongs only with kinds where its content
  // is the trouble, since a full disk or a missing permission leaves good data in place.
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
    case DatabaseRefusalKind::readDenied:
      out.nextStep =
          texts.pick("请允许读写该文件，然后重新启动" + app + "。",
                     "Allow reading and writing the file, then start " + app + " again.");
      break;
    case DatabaseRefusalKind::diskFull:
      out.nextStep = texts.pick("请在该磁盘上腾出一些空间，然后重新启动" + app + "。",
                                "Free some space on the disk, then start " + app + " again.");
      break;
    case DatabaseRefusalKind::unreadable:
      out.nextStep =
          texts.pick("请检查该文件所在的磁盘是否已连接且工作正常，然后重新启动" + app + "。",
                     "Check that the disk holding the file is connected and working, then start " +
                         app + " again.");
      break;
    case DatabaseRefusalKind::noFolder:
      // The folder a link points into is not made for the user: it may belong on a disk that
      // is not connected.
      out.nextStep =
          linkedFolder
              ? texts.pick(
                    "请创建该文件夹或连接它所在的磁盘，或让链接指向别处，然后重新启动" + app + "。",
                    "Make that folder or connect the disk it is on, or point the link "
                    "elsewhere, then start " +
                        app + " again.")
              : texts.pick(
                    "请移走占据该文件夹位置的文件，或允许创建该文件夹，然后重新启动" + app + "。",
                    "Move away the file that stands where the folder should be, or allow the "
                    "folder to be made, then start " +
                        app + " again.");
      break;
    case DatabaseRefusalKind::notADatabase:
    case DatabaseRefusalKind::truncated:
    case DatabaseRefusalKind::damaged:
      // Only a file whose content is lost is worth replacing.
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
    : ProblemNotice(QStringLiteral("databaseProblemNotice"), "databaseProblem", parent),
      m_refusal(std::move(refusal)) {
  // words reads m_refusal, which the initialiser list has filled by now, so the texts are set only
  // here in the body.
  setLocalizations(texts);
}

// Nothing is cached here: each call builds the message anew from the stored refusal, so a change
// of language needs only other texts and no second attempt at opening the file.
ProblemNoticeText DatabaseProblemNotice::words(const services::AppLocalizations& texts) const {
  return databaseProblemText(texts, m_refusal);
}

}  // namespace qm::app
