#pragma once

#include <cstddef>
#include <deque>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "services/filepicker.h"

namespace qm::test {

// A file picker that records what it was asked. A question is answered from the queue of
// scripted answers, at once, when one is waiting; otherwise it stays open until the test calls
// answerOpen.
class FakeFilePicker final : public services::FilePicker {
 public:
  struct Asked {
    services::FilePickRequest request;
    bool save = false;
  };

  void pickFileToOpen(const services::FilePickRequest& request, Answer answer) override {
    ask(request, false, std::move(answer));
  }
  void pickFileToSave(const services::FilePickRequest& request, Answer answer) override {
    ask(request, true, std::move(answer));
  }

  // A path, or none for a cancelled dialog.
  void queue(std::optional<std::filesystem::path> answer) { m_queued.push_back(std::move(answer)); }
  void answerOpen(std::optional<std::filesystem::path> answer) {
    if (m_open.empty()) {
      throw std::logic_error("no file dialog is open");
    }
    Answer next = std::move(m_open.front());
    m_open.pop_front();
    next(std::move(answer));
  }
  std::size_t openCount() const { return m_open.size(); }

  std::vector<Asked> asked;

 private:
  void ask(const services::FilePickRequest& request, bool save, Answer answer) {
    asked.push_back(Asked{request, save});
    if (m_queued.empty()) {
      m_open.push_back(std::move(answer));
      return;
    }
    auto path = std::move(m_queued.front());
    m_queued.pop_front();
    answer(std::move(path));
  }

  std::deque<std::optional<std::filesystem::path>> m_queued;
  std::deque<Answer> m_open;
};

}  // namespace qm::test
