/*
 * Turns each dialog request into a Record and a Deliver function that checks a scripted answer and
 * passes it to the caller's callback. open() stores the record, then either posts the delivery
 * with the oldest queued answer to the scheduler or keeps it in m_open until answerOpen runs it. A
 * content dialog can also be ended by its own widget, so its ways out share one finish function
 * and an id by which takeOpen removes it.
 */
#include "pages/common/scripteddialogpresenter.h"

#include <memory>
#include <stdexcept>
#include <utility>

#include "model/scheduler.h"

namespace qm::pages {
namespace {

[[noreturn]] void wrongKind(const char* expected) {
  throw std::logic_error(std::string("the scripted answer does not fit a ") + expected + " dialog");
}

}  // namespace

void ScriptedDialogPresenter::showMessage(const MessageDialogRequest& request,
                                          Answer<std::string> answer) {
  // The lambda holds its own copy of the buttons, as it runs after this call has returned, when
  // the request may be gone.
  open(Record{.kind = Kind::message,
              .objectName = request.objectName,
              .title = request.title,
              .message = request.message,
              .buttons = request.buttons,
              .rows = {}},
       [answer = std::move(answer), buttons = request.buttons](const Scripted& scripted) {
         if (scripted.form == Scripted::Form::dismiss) {
           answer(std::nullopt);
           return;
         }
         if (scripted.form != Scripted::Form::button) {
           wrongKind("message");
         }
         bool offered = false;
         for (const auto& button : buttons) {
           offered = offered || button.value == scripted.text;
         }
         if (!offered) {
           throw std::logic_error("the dialog has no button with the value " + scripted.text);
         }
         answer(scripted.text);
       });
}

void ScriptedDialogPresenter::showTextInput(const TextInputDialogRequest& request,
                                            Answer<std::string> answer) {
  // The two buttons serve the record only: a scripted answer here is a text or a dismissal, and
  // one of the button form throws.
  open(Record{.kind = Kind::textInput,
              .objectName = request.objectName,
              .title = request.title,
              .message = request.hint,
              .buttons = {DialogButton{
                              .label = request.cancelLabel, .value = "false", .objectName = {}},
                          DialogButton{
                              .label = request.confirmLabel, .value = "true", .objectName = {}}},
              .rows = {}},
       [answer = std::move(answer)](const Scripted& scripted) {
         if (scripted.form == Scripted::Form::dismiss) {
           answer(std::nullopt);
           return;
         }
         if (scripted.form != Scripted::Form::text) {
           wrongKind("text input");
         }
         answer(scripted.text);
       });
}

void ScriptedDialogPresenter::showList(const ListDialogRequest& request,
                                       Answer<std::size_t> answer) {
  open(Record{.kind = Kind::list,
              .objectName = request.objectName,
              .title = request.title,
              .message = {},
              .buttons = {DialogButton{
                  .label = request.cancelLabel, .value = "cancel", .objectName = {}}},
              .rows = request.rows,
              .checkSelected = request.checkSelected},
       [answer = std::move(answer), count = request.rows.size()](const Scripted& scripted) {
         if (scripted.form == Scripted::Form::dismiss) {
           answer(std::nullopt);
           return;
         }
         if (scripted.form != Scripted::Form::row) {
           wrongKind("list");
         }
         // Rows count from 0: with three rows, 2 is the last that fits and 3 throws.
         if (scripted.row >= count) {
           throw std::logic_error("the list dialog has no such row");
         }
         answer(scripted.row);
       });
}

// Deletes the contents of dialogs that were left open, since they have no parent to do it. A
// content already gone has cleared its QPointer, and deleting null does nothing.
ScriptedDialogPresenter::~ScriptedDialogPresenter() {
  for (const auto& content : m_contents) {
    delete content.data();
  }
}

void ScriptedDialogPresenter::showContent(const ContentDialogRequest& request,
                                          Answer<std::string> answer) {
  // Shared because finish is copied into both the content's callback and the deliver lambda, and
  // the copies must see the same answered flag.
  struct State {
    Answer<std::string> answer;
    QPointer<QWidget> content;
    bool answered = false;
  };
  auto state = std::make_shared<State>();
  state->answer = std::move(answer);
  const std::uint64_t id = ++m_lastId;
  // The one way the dialog ends: by a button, by the content, by the test; only the first
  // counts. The content goes after the answer has read it.
  auto finish = [this, state, id](std::optional<std::string> value) {
    if (state->answered) {
      return;
    }
    // Set before the callback runs, so that a second end triggered from inside it is ignored.
    state->answered = true;
    // Needed when the content ends the dialog itself; after answerOpen the entry is already out
    // and this finds nothing.
    takeOpen(id);
    auto answerNow = std::exchange(state->answer, nullptr);
    answerNow(std::move(value));
    if (state->content) {
      // Deferred because the content may be the caller, still running its own code.
      state->content->deleteLater();
    }
  };
  if (request.content) {
    state->content = request.content([finish](std::string value) { finish(std::move(value)); });
  }
  if (state->content) {
    m_contents.push_back(state->content);
  }
  Record record{.kind = Kind::content,
                .objectName = request.objectName,
                .title = request.title,
                .message = {},
                .buttons = request.buttons,
                .rows = {},
                .content = state->content,
                .placement = request.placement};
  open(
      std::move(record),
      [finish, buttons = request.buttons](const Scripted& scripted) {
        if (scripted.form == Scripted::Form::dismiss) {
          finish(std::nullopt);
          return;
        }
        if (scripted.form != Scripted::Form::button) {
          wrongKind("content");
        }
        for (const auto& button : buttons) {
          // A button with an empty value stands for a dismissal. Other values pass unchecked,
          // since the content can have values of its own that no button carries.
          if (button.value == scripted.text && button.value.empty()) {
            finish(std::nullopt);
            return;
          }
        }
        finish(scripted.text);
      },
      id);
}

void ScriptedDialogPresenter::answerOpen(const Scripted& answer) {
  if (m_open.empty()) {
    throw std::logic_error("no dialog is open");
  }
  // Taken out of m_open before it runs, as the callback may open another dialog or answer the next
  // one. A rejected answer therefore still uses up the dialog.
  Deliver deliver = std::move(m_open.front().deliver);
  m_open.pop_front();
  deliver(answer);
}

bool ScriptedDialogPresenter::takeOpen(std::uint64_t id) {
  for (auto it = m_open.begin(); it != m_open.end(); ++it) {
    if (it->id == id) {
      m_open.erase(it);
      return true;
    }
  }
  return false;
}

const ScriptedDialogPresenter::Record& ScriptedDialogPresenter::last() const {
  if (m_records.empty()) {
    throw std::logic_error("no dialog was opened");
  }
  return m_records.back();
}

void ScriptedDialogPresenter::open(Record record, Deliver deliver, std::uint64_t id) {
  m_records.push_back(std::move(record));
  if (m_queued.empty()) {
    // An id of 0 asks for a fresh one; m_lastId is raised before use, so real ids start at 1.
    m_open.push_back(OpenDialog{id == 0 ? ++m_lastId : id, std::move(deliver)});
    return;
  }
  Scripted answer = std::move(m_queued.front());
  m_queued.pop_front();
  // With an answer waiting the dialog skips m_open, so openCount does not count it, and a misfit
  // throws only when the scheduler runs the task.
  m_scheduler.post([deliver = std::move(deliver), answer = std::move(answer)] { deliver(answer); });
}

}  // namespace qm::pages
