#pragma once

#include <QAbstractButton>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace qm::pages {

// One card of the settings page: the surface raised over the page (and over a background
// image), corners of 12, 16 inside, with its heading on top. Sections add their rows to body.
struct SettingsCard {
  QWidget* card;
  QVBoxLayout* body;
  QLabel* heading;
};
SettingsCard makeSettingsCard(const QString& heading, std::string_view objectName, QWidget* parent);

// A single-choice row of segments, the chosen one filled and checked. Each segment takes the
// keyboard focus; a click, Space or Enter chooses it, Left and Right move between them.
class SegmentedControl final : public QWidget {
  Q_OBJECT

 public:
  struct Segment {
    std::string value;
    QString label;
  };

  // Segments are named objectName + "-" + their value ("languageSegments-en"; "-system" for an
  // empty value).
  SegmentedControl(std::vector<Segment> segments, std::string_view objectName,
                   std::function<void(const std::string&)> onChosen, QWidget* parent = nullptr);

  void setSelected(const std::string& value);
  const std::string& selected() const { return m_selected; }
  QAbstractButton* segment(const std::string& value) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::vector<Segment> m_segments;
  std::vector<QAbstractButton*> m_buttons;
  std::string m_selected;
  std::function<void(const std::string&)> m_onChosen;
};

// A theme colour as a circle; the chosen one carries a ring in the theme's primary colour and a
// check mark, black or white by the colour's luminance.
class ColorSwatch final : public QAbstractButton {
  Q_OBJECT

 public:
  ColorSwatch(std::uint32_t argb, const QString& name, QWidget* parent = nullptr);

  std::uint32_t argb() const { return m_argb; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  std::uint32_t m_argb;
};

}  // namespace qm::pages
