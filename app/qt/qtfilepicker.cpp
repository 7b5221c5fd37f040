/*
 * Shows Qt file dialogs and hands the chosen path, or nothing, to a callback. Both public methods
 * lead to pick, which sets up the dialog, ties the callback to its finished signal and returns
 * right after open(), so the answer comes later from the event loop.
 */
#include "app/qt/qtfilepicker.h"

#include <QDialog>
#include <QFileDialog>
#include <QString>
#include <QStringList>
#include <exception>
#include <string>
#include <utility>

#include "model/logger.h"

namespace qm::app {
namespace {

QString fromStd(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// "JSON files (*.json *.txt)"
QStringList nameFilters(const std::vector<services::FileTypeFilter>& filters) {
  QStringList out;
  for (const auto& filter : filters) {
    QStringList patterns;
    for (const auto& pattern : filter.patterns) {
      patterns << fromStd(pattern);
    }
    out << fromStd(filter.label) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
               QLatin1Char(')');
  }
  return out;
}

void answerGuarded(const services::FilePicker::Answer& answer,
                   std::optional<std::filesystem::path> path) {
  try {
    answer(std::move(path));
  } catch (const std::exception& e) {
    model::logError(std::string("The answer to a file dialog failed: ") + e.what());
  } catch (...) {
    model::logError("The answer to a file dialog failed");
  }
}

}  // namespace

void QtFilePicker::pickFileToOpen(const services::FilePickRequest& request, Answer answer) {
  pick(request, false, std::move(answer));
}

void QtFilePicker::pickFileToSave(const services::FilePickRequest& request, Answer answer) {
  pick(request, true, std::move(answer));
}

void QtFilePicker::pick(const services::FilePickRequest& request, bool save, Answer answer) {
  auto* dialog = new QFileDialog(m_window, fromStd(request.title));
  // Nothing here keeps the pointer, so closing the dialog is what frees it, even when m_window is
  // null.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setObjectName(save ? QStringLiteral("fileSaveDialog") : QStringLiteral("fileOpenDialog"));
  dialog->setWindowModality(Qt::WindowModal);
  dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Saving must accept a name that does not exist yet; opening must not.
  dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  const QStringList filters = nameFilters(request.filters);
  if (!filters.isEmpty()) {
    dialog->setNameFilters(filters);
  }
  if (request.start) {
    const QString start = QString::fromStdString(request.start->string());
    // A folder becomes the place the dialog starts in. Anything else, a path that does not exist
    // yet included, is preselected as a file.
    if (std::filesystem::is_directory(*request.start)) {
      dialog->setDirectory(start);
    } else {
      dialog->selectFile(start);
    }
  }
  QObject::connect(
      dialog, &QDialog::finished, dialog, [dialog, answer = std::move(answer)](int result) {
        std::optional<std::filesystem::path> chosen;
        // A cancelled dialog leaves chosen empty and the callback still runs, so the caller learns
        // of a cancel as well.
        if (result == QDialog::Accepted && !dialog->selectedFiles().isEmpty()) {
          chosen = std::filesystem::path(dialog->selectedFiles().front().toStdString());
        }
        answerGuarded(answer, std::move(chosen));
      });
  dialog->open();
}

}  // namespace qm::app
