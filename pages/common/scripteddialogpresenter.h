#pragma once

#include <QPointer>
#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pages/common/dialogpresenter.h"

namespace qm::model {
class Scheduler;
}

namespace qm::pages {

// The presenter of the tests: answers come from a script instead of a user. Every dialog asked
// for is recorded. A dialog opened while a scripted answer waits gets it on the scheduler's next
// turn (as a real dialog answers after the call that opened it); without one it stays open
// until the test answers it with answerOpen.
class ScriptedDialogPresenter final : public DialogPresenter {
 public:
  enum class Kind { message, textInput, list, content };

  // What a test can answer: the button's value (message; content, where the content's own
  // values count too), the typed text (text input), the row (list), or a dismissal (Escape) for
  // any kind.
  struct Scripted {
    enum class Form { dismiss, button, text, row };
    Form form = Form::dismiss;
    std::string text;
    std::size_t row = 0;

    static Scripted dismiss() { return Scripted{}; }
    static Scripted button(std::string value) {
      return Scripted{Form::button, std::move(value), 0};
    }
    static Scripted typed(std::string text) { return Scripted{Form::text, std::move(text), 0}; }
    static Scripted pick(std::size_t index) { return Scripted{Form::row, {}, index}; }
  };

  struct Record {
    Kind kind = Kind::message;
    std::string objectName;
    std::string title;
    std::string message;  // message dialogs; the hint of a text input
    std::vector<DialogButton> buttons;
    std::vector<ListDialogRow> rows;
    // A list dialog's request for a check on its selected row.
    bool checkSelected = false;
    // The content of a content dialog while it is open, for the test to work in; it goes once
    // the dialog has answered.
    QPointer<QWidget> content{};
    DialogPlacement placement = DialogPlacement::centred;
  };

  explicit ScriptedDialogPresenter(model::Scheduler& scheduler) : m_scheduler(scheduler) {}
  ~ScriptedDialogPresenter() override;
  ScriptedDialogPresenter(const ScriptedDialogPresenter&) = delete;
  ScriptedDialogPresenter& operator=(const ScriptedDialogPresenter&) = delete;

  void showMessage(const MessageDialogRequest& request, Answer<std::string> answer) override;
  void showTextInput(const TextInputDialogRequest& request, Answer<std::string> answer) override;
  void showList(const ListDialogRequest& request, Answer<std::size_t> answer) override;
  // The content is made at once (without a parent, not shown), as the real dialog makes it.
  void showContent(const ContentDialogRequest& request, Answer<std::string> answer) override;

  // Scripts the answer of the next dialog opened.
  void queue(Scripted answer) { m_queued.push_back(std::move(answer)); }
  // Answers the oldest open dialog now. A scripted answer of the wrong kind for it throws
  // std::logic_error.
  void answerOpen(const Scripted& answer);

  const std::vector<Record>& records() const { return m_records; }
  const Record& last() const;
  std::size_t openCount() const { return m_open.size(); }
  std::size_t queuedCount() const { return m_queued.size(); }

 private:
  using Deliver = std::function<void(const Scripted&)>;
  struct OpenDialog {
    std::uint64_t id = 0;
    Deliver deliver;
  };
  void open(Record record, Deliver deliver, std::uint64_t id = 0);
  // Takes the dialog out of the open ones; false when it is not open (any more).
  bool takeOpen(std::uint64_t id);

  model::Scheduler& m_scheduler;
  std::vector<Record> m_records;
  std::deque<Scripted> m_queued;
  std::deque<OpenDialog> m_open;
  std::uint64_t m_lastId = 0;
  std::vector<QPointer<QWidget>> m_contents;
};

}  // namespace qm::pages
