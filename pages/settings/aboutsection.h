#pragma once

#include <QWidget>
#include <string>

namespace qm::pages {

struct RouteContext;
class ListRow;

// The product's addresses, each with a copy button.
inline constexpr const char* kWebsiteAddress = "https://quillmor.app";
inline constexpr const char* kForumAddress = "https://forum.quillmor.app";

// "About": the web site and forum addresses with their copy buttons, and the way to the
// open-source licences.
class AboutSection final : public QWidget {
  Q_OBJECT

 public:
  explicit AboutSection(RouteContext& context, QWidget* parent = nullptr);

  ListRow* licensesRow() const { return m_licenses; }

 private:
  QWidget* addressRow(const std::string& label, const std::string& address,
                      const std::string& name);

  RouteContext& m_context;
  ListRow* m_licenses;
};

}  // namespace qm::pages
