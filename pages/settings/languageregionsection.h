#pragma once

#include <QWidget>

#include "model/subscription.h"
#include "pages/settings/settingssectioninput.h"

namespace qm::pages {

class IntegerField;
class ListRow;
class SegmentedControl;

// "Language & Region": the language (saved at once), the time zone (saved at once), latitude and
// longitude (in the draft, each field marked "Invalid" while it does not read as a coordinate)
// and the day's start time (saved at once).
class LanguageRegionSection final : public QWidget {
  Q_OBJECT

 public:
  explicit LanguageRegionSection(SettingsSectionInput input, QWidget* parent = nullptr);

  SegmentedControl* language() const { return m_language; }
  ListRow* timezoneRow() const { return m_timezone; }
  IntegerField* latitude() const { return m_latitude; }
  IntegerField* longitude() const { return m_longitude; }
  ListRow* dayStartRow() const { return m_dayStart; }

  void openTimezonePicker();
  void openDayStartPicker();

 private:
  void refresh();

  SettingsSectionInput m_input;
  SegmentedControl* m_language;
  ListRow* m_timezone;
  IntegerField* m_latitude;
  IntegerField* m_longitude;
  ListRow* m_dayStart;
  model::Subscription m_listening;
};

}  // namespace qm::pages
