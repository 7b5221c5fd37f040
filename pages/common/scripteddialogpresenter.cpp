#include "pages/common/scripteddialogpresenter.h"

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
              .rows = request.rows},
       [answer = std::move(answer), count = request.rows.size()](const Scripted& scripted) {
         if (scripted.form == Scripted::Form::dismiss) {
           answer(std::nullopt);
           return;
         }
         if (scripted.form != Scripted::Form::row) {
           wrongKind("list");
         }
         if (scripted.row >= count) {
           throw std::logic_error("the list dialog has no such row");
         }
         answer(scripted.row);
       });
}

void ScriptedDialogPresenter::answerOpen(const Scripted& answer) {
  if (m_open.empty()) {
    throw std::logic_error("no dialog is open");
  }
  Deliver deliver = std::move(m_open.front());
  m_open.pop_front();
  deliver(answer);
}

const ScriptedDialogPresenter::Record& ScriptedDialogPresenter::last() const {
  if (m_records.empty()) {
    throw std::logic_error("no dialog was opened");
  }
  return m_records.back();
}

void ScriptedDialogPresenter::open(Record record, Deliver deliver) {
  m_records.push_back(std::move(record));
  if (m_queued.empty()) {
    m_open.push_back(std::move(deliver));
    return;
  }
  Scripted answer = std::move(m_queued.front());
  m_queued.pop_front();
  m_scheduler.post([deliver = std::move(deliver), answer = std::move(answer)] { deliver(answer); });
}

}  // namespace qm::pages
