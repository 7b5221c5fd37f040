#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>

#include "pages/common/dialogpresenter.h"

namespace qm::services {
class AppLocalizations;
}

namespace qm::pages {

class WheelPicker;

// The amount of a "+" or "−" on a whole balance: Cancel and Confirm above one wheel of 1 to 25.
class AdjustValueDialog final : public QWidget {
  Q_OBJECT

 public:
  static constexpr std::int64_t kLargest = 25;

  AdjustValueDialog(const services::AppLocalizations& texts, std::int64_t initial,
                    DialogFinish finish, QWidget* parent = nullptr);

  std::int64_t value() const { return m_value; }
  WheelPicker* wheel() const { return m_wheel; }

  // Opens the panel as a sheet at the window's bottom; Confirm gives the wheel's value, Cancel and
  // Escape nothing.
  static void open(DialogPresenter& presenter, const services::AppLocalizations& texts,
                   std::int64_t initial, std::function<void(std::int64_t)> onPicked);

 private:
  std::int64_t m_value;
  WheelPicker* m_wheel;
};

// The amount of a "+" or "−" on a decimal balance: a wheel of the whole part (0 to 100), ".",
// and a wheel of tenths (0 to 9), so 0.0 to 100.9.
class AdjustDecimalDialog final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kLargestWhole = 100;

  AdjustDecimalDialog(const services::AppLocalizations& texts, double initial, DialogFinish finish,
                      QWidget* parent = nullptr);

  double value() const { return m_whole + m_tenths / 10.0; }
  int whole() const { return m_whole; }
  int tenths() const { return m_tenths; }
  WheelPicker* wholeWheel() const { return m_wholeWheel; }
  WheelPicker* tenthsWheel() const { return m_tenthsWheel; }

  static void open(DialogPresenter& presenter, const services::AppLocalizations& texts,
                   double initial, std::function<void(double)> onPicked);

 private:
  int m_whole;
  int m_tenths;
  WheelPicker* m_wholeWheel;
  WheelPicker* m_tenthsWheel;
};

}  // namespace qm::pages
