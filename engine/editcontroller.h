#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/changenotifier.h"
#include "model/enums.h"

namespace qm::engine {

// The draft holder of an editor: what the editor changes, told to its listeners, so that the
// page redraws from it. Every editor answers whether the draft differs from what was loaded and
// what is wrong with it.
class EditController : public ChangeNotifier {
 public:
  virtual bool hasChanges() const = 0;
  // Messages in check order; empty when the draft is valid.
  virtual std::vector<std::string> validate() const = 0;
};

// The draft holder of an editor shown in the common editor frame: it also tells the frame which
// kind of entity it edits, whether that entity is in the trash, and how to start a copy of it.
class EntityEditController : public EditController {
 public:
  virtual model::DraftType draftType() const = 0;
  virtual bool isDeleted() const = 0;
  virtual bool canCopy() const = 0;
  // A new controller of the same kind holding the model to copy, as loaded and as edited.
  virtual std::unique_ptr<EntityEditController> copyController() const = 0;
  // The draft has been stored: it becomes what was loaded, so hasChanges is false again and a
  // copy made next starts from the stored entity.
  virtual void markSaved() = 0;
};

// The model as loaded and the draft, for one model type. Setting a draft equal by value to the
// current one does nothing; any other draft replaces it and notifies.
template <class Model, class Base = EditController>
class DraftController : public Base {
 public:
  using ModelType = Model;

  const Model& initial() const { return m_initial; }
  const Model& value() const { return m_value; }

  void setValue(Model next) {
    if (next == m_value) {
      return;
    }
    m_value = std::move(next);
    this->notifyListeners();
  }

 protected:
  explicit DraftController(Model loaded) : m_initial(loaded), m_value(std::move(loaded)) {}

  bool draftDiffers() const { return !(m_value == m_initial); }
  // The draft becomes what was loaded, without telling anyone.
  void rebaseInitial() { m_initial = m_value; }
  // The draft becomes what was loaded; the listeners hear of it when that ends a change.
  void acceptDraft() {
    const bool changed = this->hasChanges();
    rebaseInitial();
    if (changed) {
      this->notifyListeners();
    }
  }

 private:
  Model m_initial;
  Model m_value;
};

}  // namespace qm::engine
