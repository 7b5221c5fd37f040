#pragma once

namespace qm::pages {

// A page that decides itself what going back means (it asks before unsaved changes are lost).
// The window's back key hands the action to the shown page when it is one of these, instead of
// leaving it at once.
class BackActionHandler {
 public:
  virtual ~BackActionHandler() = default;
  // The page's own back action: it closes the page, or asks and closes it later, or stays.
  virtual void handleBack() = 0;
  // Whether leaving now would drop something typed: then the navigation menu hands the leaving
  // to handleBack, which asks, instead of going on.
  virtual bool hasUnsavedChanges() const { return false; }

 protected:
  BackActionHandler() = default;
  BackActionHandler(const BackActionHandler&) = default;
  BackActionHandler& operator=(const BackActionHandler&) = default;
};

}  // namespace qm::pages
