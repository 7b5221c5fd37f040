#pragma once

#include <QString>
#include <exception>
#include <string_view>

class QLabel;
class QStackedWidget;
class QWidget;

namespace qm::services {
class AppLocalizations;
}

namespace qm::pages {

// The states of a part of the plans page that follows a provider: a centred busy ring (index 0)
// and the failure as a centred text in the error colour (index 1); the part adds its content as
// the third. Named prefix + "Loading" and prefix + "Error".
struct LoadStates {
  QStackedWidget* stack;
  QLabel* error;

  void showLoading() const;
  void showFailure(const services::AppLocalizations& texts, const std::exception_ptr& error) const;
  bool isLoading() const;
  bool isShowingError() const;
};

LoadStates makeLoadStates(std::string_view prefix, QWidget* parent);

}  // namespace qm::pages
